// The reader alone on arbitrary bytes held in memory: the source entry, every
// page made ready for import and its objects copied into a writer that only
// counts them. Faster than the whole writer, so it reaches deeper.
#include "pdf/resources/reader/pdflex.h"
#include "pdf/resources/reader/pdfreader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct CountingWriter : vel::pdf::ObjectWriter {
    int32_t next = 4;
    int32_t nextObjectNumber() const override { return next; }
    int32_t writeObject(const std::string &, const std::string *) override { return next++; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char *>(data), size);
    if (bytes.empty())
        return 0;
    std::FILE *f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f)
        return 0;
    vel::pdf::SourcePdfRecord source;
    try {
        vel::pdf::PdfReader reader(source, f);
        reader.ReadSource([](const std::exception &) {});
        CountingWriter writer;
        for (int32_t p = 0; p < source.PageCount && p < 8; ++p) {
            try {
                auto page = reader.ReadPageForImport(source.Pages[std::size_t(p)].PageObj);
                auto plan = reader.PlanCopy({page.Resources, page.Filter, page.DecodeParms});
                vel::pdf::PdfReader::CommitCopy(source, plan, writer);
                // Every reference left in the resources names a copy.
                const std::string rewritten =
                    vel::pdf::PdfReader::RewriteRefs(source, page.Resources);
                vel::pdf::lex::forEachReference(rewritten, [&](std::size_t, std::size_t, int32_t n) {
                    if (n < 4 || n >= writer.next)
                        std::abort();
                });
            } catch (const vel::pdf::ReaderError &) {
            }
        }
    } catch (const vel::pdf::ReaderError &) {
    }
    std::fclose(f);
    return 0;
}
