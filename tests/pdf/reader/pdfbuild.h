// Small PDF files built byte by byte for the reader tests: objects at known
// offsets, classic cross-reference sections with chosen subsections, and
// incremental updates chained through /Prev.
#pragma once

#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pdftest {

class PdfBuild {
public:
    explicit PdfBuild(const std::string &header = "%PDF-1.4") { data = header + "\n%\xe2\xe3\xcf\xd3\n"; }

    // Appends object n with the given body between "n 0 obj" and "endobj".
    void obj(int n, const std::string &body, const std::string &eol = "\n")
    {
        pending[n] = static_cast<long>(data.size());
        data += std::to_string(n) + " 0 obj" + eol + body + eol + "endobj\n";
    }

    // Appends a stream object; extra goes into its dictionary.
    void stream(int n, const std::string &bytes, const std::string &extra = {})
    {
        obj(n, "<< /Length " + std::to_string(bytes.size()) + extra + " >>\nstream\n" + bytes +
                   "\nendstream");
    }

    // Appends a cross-reference section for the objects added since the last
    // one (runs of consecutive numbers become subsections; object 0 is listed
    // free in the first section), a trailer holding `trailer` and its /Prev,
    // and the startxref lines. Returns the section's offset.
    long section(const std::string &trailer, const std::map<int, char> &marks = {})
    {
        const long at = static_cast<long>(data.size());
        std::map<int, long> entries = pending;
        if (first_)
            entries[0] = 0;
        data += "xref\n";
        for (auto it = entries.begin(); it != entries.end();) {
            auto end = it;
            int count = 0;
            while (end != entries.end() && end->first == it->first + count) {
                ++end;
                ++count;
            }
            data += std::to_string(it->first) + " " + std::to_string(count) + "\n";
            for (; it != end; ++it) {
                char mark = it->first == 0 ? 'f' : 'n';
                if (auto m = marks.find(it->first); m != marks.end())
                    mark = m->second;
                char line[32];
                std::snprintf(line, sizeof line, "%010ld %05d %c\r\n", it->second,
                              it->first == 0 ? 65535 : 0, mark);
                data += line;
            }
        }
        data += "trailer\n<< " + trailer;
        if (!first_)
            data += " /Prev " + std::to_string(lastSection_);
        data += " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
        pending.clear();
        first_ = false;
        lastSection_ = at;
        return at;
    }

    std::string data;
    std::map<int, long> pending;

private:
    bool first_ = true;
    long lastSection_ = 0;
};

inline std::string zlibPack(const std::string &in)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size,
              reinterpret_cast<const Bytef *>(in.data()), static_cast<uLong>(in.size()), 9);
    out.resize(size);
    return out;
}

// A read-only FILE over a copy of the bytes.
struct MemFile {
    explicit MemFile(std::string bytes) : data(std::move(bytes))
    {
        file = fmemopen(data.data(), data.size() ? data.size() : 1, "rb");
    }
    ~MemFile()
    {
        if (file)
            std::fclose(file);
    }
    MemFile(const MemFile &) = delete;
    MemFile &operator=(const MemFile &) = delete;
    std::string data;
    std::FILE *file = nullptr;
};

} // namespace pdftest
