/*
 * Declares the five writers of template files, one per kind of form; each puts its files into the
 * given folder and hands the caller's shared faults list to every document it writes.
 */
#pragma once
// The template files, grouped by kind.
#include "document.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vel::templates {

void makeDeclarations(const std::filesystem::path &dir, std::vector<std::string> &faults);
void makeCovers(const std::filesystem::path &dir, std::vector<std::string> &faults);
void makeRiskSheet(const std::filesystem::path &dir, std::vector<std::string> &faults);
void makePrivacyNotice(const std::filesystem::path &dir, std::vector<std::string> &faults);
void makeMandate(const std::filesystem::path &dir, std::vector<std::string> &faults);

} // namespace vel::templates
