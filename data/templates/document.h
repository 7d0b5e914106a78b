#pragma once
// One template file being written: its pages in turn, then the file closed
// and its creation date fixed, so that every build makes the same bytes.
#include "layout.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vel::templates {

class Document {
public:
    Document(const std::filesystem::path &folder, const std::string &file, const std::string &title,
             std::vector<std::string> &faults);
    ~Document();

    // Ends the page before, begins the next one, draws the footer.
    Page &nextPage();
    // Ends the last page and writes the file.
    void finish();

private:
    Ostrel pdf_;
    std::filesystem::path path_;
    std::string file_;
    std::vector<std::string> &faults_;
    std::unique_ptr<Page> page_;
    int pageNo_ = 0;
    int pageCount_ = 0;
};

// Every template file, into folder; faults collects what went wrong.
void makeAll(const std::filesystem::path &folder, std::vector<std::string> &faults);

// The tick picture of the customer-file document list.
bool writeTick(const std::filesystem::path &file);

} // namespace vel::templates
