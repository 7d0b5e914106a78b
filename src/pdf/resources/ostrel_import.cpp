// Ostrel members that import pages of existing PDF files: GetInfo (the
// source-file cache) and ImportPage (the page copied once as a form object
// and drawn wherever it is asked for).
//
// The reading itself is done by pdf::PdfReader; this file opens and closes
// the source file around it (on every path), turns its errors into the
// writer's, and writes what it read. Reading always finishes before anything
// is written, so a source that fails half-way leaves the output document as
// it was.
#include "pdf/core/ostrel.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <filesystem>

namespace vel {

namespace {

constexpr char CR = '\r';

std::string upperAscii(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The writer's form of a reader error (same number and description).
OstrelError asOstrelError(const std::exception &e)
{
    if (auto *r = dynamic_cast<const pdf::ReaderError *>(&e))
        return OstrelError(r->number(), r->what());
    if (auto *o = dynamic_cast<const OstrelError *>(&e))
        return *o;
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return OstrelError(ostrel_err::OutOfMemory, "Out of memory");
    return OstrelError(ostrel_err::InvalidCall, e.what());
}

} // namespace

// Writes each copied object as its text on one line and, for a stream,
// "stream" CR LF, the data (enciphered under the object's own key when
// protection is on), CR and "endstream" on the next.
class Ostrel::SourceObjectWriter : public pdf::ObjectWriter {
public:
    explicit SourceObjectWriter(Ostrel &w) : w_(w) {}

    int32_t nextObjectNumber() const override { return w_.LastObject + 1; }

    int32_t writeObject(const std::string &text, const std::string *stream) override
    {
        const int32_t n = w_.LastObject + 1;
        std::string data;
        if (stream) {
            data = *stream;
            if (w_.ProtectionOn)
                data = w_.RC4(w_.GetObjectKey(n), data);
            data = "stream\r\n" + data + CR + "endstream";
        }
        w_.WriteObjBegin(n);
        w_.WriteLine(text);
        if (stream)
            w_.WriteLine(data);
        w_.WriteObjEnd();
        return n;
    }

private:
    Ostrel &w_;
};

int32_t Ostrel::GetInfo(const std::string &filename, std::string *PDFTitle,
                        std::string *PDFSubject, std::string *PDFAuthor, bool *PDFEncrypted)
{
    auto record = [&](const std::exception &e) { SetError("GetInfo", filename, asOstrelError(e)); };

    std::error_code ec;
    if (filename.empty() || !std::filesystem::is_regular_file(filename, ec)) {
        record(OstrelError(ostrel_err::FileNotFound, "File not found"));
        SourceIndex = 0;
        return 0;
    }

    const std::string key = upperAscii(filename);
    int32_t found = 0;
    for (int32_t i = 1; i <= SourceCount; ++i) {
        const std::string &path = Sources[size_t(i)].Path;
        if (path.size() == key.size() && path == key) {
            found = i;
            break;
        }
    }

    if (found == 0) {
        ++SourceCount;
        GrowTable(Sources, SourceCount);
        SourcePdfRecord &entry = Sources[size_t(SourceCount)];
        entry = SourcePdfRecord{};
        entry.Path = key;
        entry.OpenPath = filename;
        SourceIndex = SourceCount;
        found = SourceCount;

        SourceFile = std::fopen(filename.c_str(), "rb");
        if (!SourceFile) {
            const int err = errno;
            record(OstrelError(err == EACCES ? ostrel_err::PermissionDenied
                                             : ostrel_err::PathFileAccessError,
                               "Path/File access error"));
        } else {
            try {
                pdf::PdfReader reader(entry, SourceFile);
                reader.ReadSource(record);
            } catch (const std::exception &e) {
                record(e);
            }
            std::fclose(SourceFile);
            SourceFile = nullptr;
        }
        if (entry.Encrypted) {
            // An encrypted file gets no entry, so it is read again each time.
            --SourceCount;
            SourceIndex = 0;
            found = 0;
        }
    }

    if (found == 0) {
        record(OstrelError(pdf::reader_err::InvalidFileFormat, "Invalid file format"));
        return 0;
    }
    SourceIndex = found;
    const SourcePdfRecord &entry = Sources[size_t(found)];
    if (PDFTitle)
        *PDFTitle = entry.Title;
    if (PDFSubject)
        *PDFSubject = entry.Subject;
    if (PDFAuthor)
        *PDFAuthor = entry.Author;
    if (PDFEncrypted)
        *PDFEncrypted = entry.Encrypted;
    return entry.PageCount;
}

void Ostrel::ImportSourcePage(int32_t PageNumber)
{
    SourcePdfRecord &source = Sources[size_t(SourceIndex)];
    SourcePageRecord &page = source.Pages[size_t(PageNumber - 1)];

    // Read everything first: the page, its content and the objects its
    // resources need. The source file is closed on every path.
    struct FileCloser {
        std::FILE *&file;
        ~FileCloser()
        {
            if (file)
                std::fclose(file);
            file = nullptr;
        }
    };
    pdf::PageForImport content;
    pdf::CopyPlan plan;
    {
        SourceFile = std::fopen(source.OpenPath.c_str(), "rb");
        FileCloser closer{SourceFile};
        if (!SourceFile)
            throw OstrelError(ostrel_err::FileNotFound, "File not found - " + source.OpenPath);
        pdf::PdfReader reader(source, SourceFile);
        content = reader.ReadPageForImport(page.PageObj);
        plan = reader.PlanCopy({content.Resources, content.Filter, content.DecodeParms});
    }

    // Then write: the copied objects, then the form object.
    SourceObjectWriter writer(*this);
    pdf::PdfReader::CommitCopy(source, plan, writer);
    const std::string resources = pdf::PdfReader::RewriteRefs(source, content.Resources);
    const std::string filter = pdf::PdfReader::RewriteRefs(source, content.Filter);
    const std::string decodeParms = pdf::PdfReader::RewriteRefs(source, content.DecodeParms);

    const int32_t n = LastObject + 1;
    std::vector<std::string> lines;
    lines.push_back("<< /Type /XObject /Subtype /Form /FormType 1");
    lines.push_back("   /BBox [" + NumberToText(content.X1) + " " + NumberToText(content.Y1) + " " +
                    NumberToText(content.X2) + " " + NumberToText(content.Y2) + " ]");
    lines.push_back("   /Resources " + resources);
    if (content.HasContent) {
        std::string data = content.Content;
        if (ProtectionOn)
            data = RC4(GetObjectKey(n), data);
        lines.push_back("   /Length " + std::to_string(data.size()));
        if (!filter.empty()) {
            lines.push_back("   /Filter " + filter);
            if (!decodeParms.empty())
                lines.push_back("   /DecodeParms " + decodeParms);
        }
        lines.push_back(">>");
        lines.push_back("stream\r\n" + data + CR + "endstream");
    } else {
        lines.push_back("   /Length 0");
        lines.push_back(">>");
        lines.push_back("stream\r\nendstream");
    }
    WriteObjBegin(n);
    for (const auto &line : lines)
        WriteLine(line);
    WriteObjEnd();

    XObjectResources += "/_PDF_" + std::to_string(SourceIndex) + "." + std::to_string(PageNumber) +
                        " " + std::to_string(n) + " 0 R " + CR;
    page.Width = content.X2 - content.X1;
    page.Height = content.Y2 - content.Y1;
    page.X1 = content.X1;
    page.Y1 = content.Y1;
    page.PageObj = -page.PageObj;
}

void Ostrel::ImportPage(const std::string &filename, int32_t PageNumber, float DestX, float DestY,
                        float xDim, float YDim)
{
    GetInfo(filename);
    if (SourceIndex == 0)
        return;
    SourcePdfRecord &source = Sources[size_t(SourceIndex)];
    if (source.Encrypted || PageNumber < 1 || PageNumber > source.PageCount)
        return;

    if (source.Pages[size_t(PageNumber - 1)].PageObj > 0) {
        try {
            ImportSourcePage(PageNumber);
        } catch (const OstrelError &) {
            throw;
        } catch (const std::exception &e) {
            throw asOstrelError(e);
        }
    }
    const SourcePageRecord &page = source.Pages[size_t(PageNumber - 1)];

    SetXY(DestX, DestY);
    if (xDim == 0 && YDim == 0) {
        xDim = page.Width / ScaleFactor;
        YDim = page.Height / ScaleFactor;
    } else if (xDim == 0) {
        xDim = YDim * page.Width / page.Height;
    } else if (YDim == 0) {
        YDim = xDim * page.Height / page.Width;
    }
    const float sx = xDim * ScaleFactor / page.Width;
    const float sy = YDim * ScaleFactor / page.Height;
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(xDim) || !std::isfinite(YDim))
        Raise(ostrel_err::InvalidCall);
    // The form keeps the source page's space, so its media box corner
    // (usually 0, 0) is moved to the lower-left corner of the place drawn.
    const float tx = DestX * ScaleFactor - sx * page.X1;
    const float ty = (DestY + YDim) * ScaleFactor + sy * page.Y1;
    PutContent("q");
    PutContent(NumberToText(sx) + " 0 0 " + NumberToText(-sy) + " " + NumberToText(tx) + " " +
               NumberToText(ty) + " cm");
    PutContent("/_PDF_" + std::to_string(SourceIndex) + "." + std::to_string(PageNumber) + " Do");
    PutContent("Q");
    SetLastRect(PosX, PaperHeight - PosY, PosX + xDim * ScaleFactor,
                PaperHeight - PosY - YDim * ScaleFactor);
    RequireVersion(source.VersionRaise);
}

} // namespace vel
