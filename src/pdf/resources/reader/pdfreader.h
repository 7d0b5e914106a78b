// Reader of existing PDF files, used to import their pages as templates.
//
// The reader finds objects through the file's classic cross-reference
// tables (any number of subsections, incremental updates chained through
// /Prev), reads an object's text and stream data on demand in chunks (never
// the whole file), walks the page tree with inherited values, and copies
// the objects a text refers to into an output document under new numbers,
// byte for byte as read. It refuses encrypted files and does not read
// cross-reference streams or object streams: such a file has no pages, and
// an object the tables do not list (or list as free) reads as null.
//
// Every loop is bounded by the file or the text: /Prev chains, page trees
// and /Parent chains that loop are followed once; objects that refer back to
// each other are each copied once. Malformed input raises ReaderError.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel::pdf {

// Run-time error numbers the reader raises.
namespace reader_err {
constexpr int32_t InvalidCall = 5;          // data that cannot be used
constexpr int32_t SubscriptOutOfRange = 9;  // a page or object that is not there
constexpr int32_t InputPastEnd = 62;        // the file ends inside what is read
constexpr int32_t InvalidFileFormat = 321;  // not a PDF file, or an encrypted one
} // namespace reader_err

class ReaderError : public std::runtime_error {
public:
    ReaderError(int32_t number, const std::string &description)
        : std::runtime_error(description), number_(number) {}
    int32_t number() const { return number_; }

private:
    int32_t number_;
};

// One page of a source file.
struct SourcePageRecord {
    int32_t PageObj = 0; // object number of the page; negative once imported
    float Width = 0;     // media box width in points, set at import
    float Height = 0;    // media box height in points, set at import
    float X1 = 0;        // media box lower-left corner, set at import
    float Y1 = 0;
};

// One existing PDF file that a writer has read.
struct SourcePdfRecord {
    int32_t VersionRaise = 0; // minor version of the header minus 3
    std::string Path;         // upper case: the key of the entry
    std::string OpenPath;     // the path as given, used to open the file again
    int32_t PageCount = 0;
    std::vector<SourcePageRecord> Pages; // page k at index k - 1
    // Byte offset of each object listed by the cross-reference tables; an
    // object listed as free has offset 0. The newest section wins.
    std::unordered_map<int32_t, int64_t> XrefOffsets;
    // Source object number -> number of its copy in the output.
    std::unordered_map<int32_t, int32_t> ObjectMap;
    std::string Title, Author, Creator, Producer, Subject;
    bool Encrypted = false;
};

// Receives the objects that copying brings into the output document.
class ObjectWriter {
public:
    virtual ~ObjectWriter() = default;
    // The number the next object written will receive.
    virtual int32_t nextObjectNumber() const = 0;
    // Writes one object: its text as one line and, when stream is not null,
    // its data. Returns the number the object received.
    virtual int32_t writeObject(const std::string &text, const std::string *stream) = 0;
};

// What page import needs of one source page.
struct PageForImport {
    std::string Resources = "<< >>"; // dictionary text with source references
    bool HasContent = false;
    std::string Content;     // the content bytes
    std::string Filter;      // one content stream: its /Filter as read; else empty
    std::string DecodeParms; // one content stream: its /DecodeParms as read; else empty
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0; // media box, lower left and upper right
};

// Objects read for copying, in the order they are to be written.
struct CopyPlan {
    struct Object {
        int32_t Source = 0;
        std::string Text;
        bool IsStream = false;
        std::string Bytes;
    };
    std::vector<Object> Objects;
};

// The reading procedures work on one source entry and read through a file
// that the caller opens and closes. The parse state (ParseText and ParsePos,
// a 0-based position) is shared by the parse procedures as a cursor;
// ReadObject, GetInheritedValue and GetRefArray put it back before they
// return, so a caller may look up another object in the middle of a parse.
class PdfReader {
public:
    PdfReader(SourcePdfRecord &source, std::FILE *file);

    // Reads a new entry: the header's version, the cross-reference sections
    // and trailers, the document information and the page tree. An error in
    // one step goes to onError and the next step runs; the entry keeps what
    // was read. Stops after the cross-reference step when the file is
    // encrypted (Encrypted set).
    void ReadSource(const std::function<void(const std::exception &)> &onError);

    // Reads what importing the page with object number pageObj needs: its
    // resources and media box (both may come from an ancestor), and its
    // content, one stream as read or several decoded and joined.
    PageForImport ReadPageForImport(int32_t pageObj);

    // Copying in two steps: PlanCopy reads every object that the texts refer
    // to and that has no copy yet, recursively (each once, objects referred
    // to before those that refer to them); CommitCopy writes them and records
    // their numbers in the entry's ObjectMap. A failure while reading leaves
    // the output untouched. CommitCopy and RewriteRefs need no file.
    CopyPlan PlanCopy(std::initializer_list<std::string_view> texts);
    static void CommitCopy(SourcePdfRecord &source, CopyPlan &plan, ObjectWriter &writer);
    // The text with every reference to a copied object replaced by the
    // copy's number and " 0 R".
    static std::string RewriteRefs(const SourcePdfRecord &source, std::string_view text);
    // Copies every object that Text refers to and rewrites its references.
    void CopyObjectRefs(std::string &Text, ObjectWriter &writer);

    // Parse procedures.
    void SetParseText(std::string Text);
    void SkipSpaces();
    bool FindKey(std::string_view Key);
    double ParseNumber();
    int32_t ParseRef();
    std::string ParseNumberOrRef();
    void ParseRefArray(std::vector<int32_t> &Refs);
    void GetRefArray(const std::string &Text, std::vector<int32_t> &Refs);
    std::string ParseValue(bool Deref);

    // Object access.
    void ReadObject(int32_t ObjNum, std::string &Text, bool &IsStream, std::string &Bytes,
                    std::string &Filter);
    std::string GetObjectText(int32_t ObjNum);
    std::string GetInheritedValue(const std::string &ObjText, std::string_view Key);
    bool ReadXref(int64_t Offset, int32_t &Root, int32_t &Info);
    void ReadPageTree(int32_t ObjNum);

    std::string ParseText;
    std::size_t ParsePos = 0;

private:
    class ParseStateGuard;

    // Reads up to n bytes at offset; shorter at the end of the file.
    std::string readAt(int64_t offset, std::size_t n);
    // The byte at offset, or -1 beyond the end of the file.
    int byteAt(int64_t offset);

    SourcePdfRecord &source_;
    std::FILE *file_;
    int64_t fileSize_ = 0;
    // A window of the file kept for the byte-by-byte reads.
    std::string window_;
    int64_t windowStart_ = 0;
};

} // namespace vel::pdf
