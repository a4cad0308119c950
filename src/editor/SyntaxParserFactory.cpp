#include "editor/SyntaxParserFactory.h"

#include <mutex>

#include "editor/SyntaxLanguages.h"
#include "platform/Path.h"
#include "platform/Wildcard.h"

namespace corvatine {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool IsPlainAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z')) return false;
    }
    return true;
}

// The parsers of the process, one a language.
struct Slot {
    std::once_flag made;
    std::unique_ptr<CSyntaxParser> parser;
};
constinit Slot g_parsers[kSyntaxLanguageCount];

}  // namespace

const CSyntaxParserFactory& SyntaxLanguages() {
    static constexpr CSyntaxParserFactory kLanguages;
    return kLanguages;
}

int CSyntaxParserFactory::CreateDefinitions() const {
    for (int i = 0; i < GetDefinitionCount(); ++i) GetDefinition(i);
    return GetDefinitionCount();
}

int CSyntaxParserFactory::MadeDefinitionCount() const {
    int made = 0;
    for (const Slot& slot : g_parsers) made += slot.parser != nullptr;
    return made;
}

CSyntaxParser* CSyntaxParserFactory::GetDefinition(int index) const {
    if (index < 0 || index >= GetDefinitionCount()) return nullptr;
    Slot& slot = g_parsers[index];
    std::call_once(slot.made, [&slot, index] { slot.parser = kSyntaxParserCreators[index](); });
    return slot.parser.get();
}

// A language's number is its place in the table.
CSyntaxParser* CSyntaxParserFactory::FindDefinitionByNumber(int languageNumber) const {
    return GetDefinition(languageNumber);
}

int CSyntaxParserFactory::IndexOfDefinition(const CSyntaxParser* definition) const {
    if (definition == nullptr) return -1;
    const int index = definition->GetLanguageNumber();
    return GetDefinition(index) == definition ? index : -1;
}

bool CSyntaxParserFactory::ExtensionListMatches(std::string_view list, std::string_view extension) {
    // Most pieces are plain ASCII names ("cpp"), which a file is opened
    // against for every definition: those are compared without the pattern
    // matcher when the extension is ASCII too.
    const bool asciiExtension = IsPlainAscii(extension);
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(',', pos);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view piece = list.substr(pos, end - pos);
        if (asciiExtension && IsPlainAscii(piece) && piece.find_first_of("*?[`!") == std::string_view::npos) {
            if (EqualIgnoringAsciiCase(piece, extension)) return true;
        } else if (!piece.empty() && platform::IsWellFormedPattern(piece) &&
                   platform::WildcardMatch(piece, extension)) {
            return true;
        }
        pos = end + 1;
    }
    return false;
}

CSyntaxParser* CSyntaxParserFactory::FindDefinitionForExtension(std::string_view extension) const {
    while (!extension.empty() && (extension.front() == ' ' || extension.front() == '\t'))
        extension.remove_prefix(1);
    while (!extension.empty() && (extension.back() == ' ' || extension.back() == '\t'))
        extension.remove_suffix(1);
    while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    std::string lower(extension);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const int language = LanguageForExtension(lower);
    return GetDefinition(language >= 0 ? language : 0);
}

int CSyntaxParserFactory::LanguageForExtension(std::string_view extension) {
    for (const SyntaxLanguage& language : kSyntaxLanguages)
        if (ExtensionListMatches(language.extensions, extension)) return language.number;
    return -1;
}

CSyntaxParser* CSyntaxParserFactory::FindDefinitionForPath(std::string_view path) const {
    const std::string name = platform::PathFileName(path);
    for (const SyntaxLanguage& language : kSyntaxLanguages)
        if (!language.fileNames.empty() && ExtensionListMatches(language.fileNames, name))
            return GetDefinition(language.number);
    const size_t dot = name.rfind('.');
    return FindDefinitionForExtension(dot == std::string::npos ? std::string_view()
                                                               : std::string_view(name).substr(dot + 1));
}

std::string CSyntaxParserFactory::BuildFileFilter(bool allSupported, const std::string& pattern) const {
    std::string filter;
    std::string all;
    for (const SyntaxLanguage& language : kSyntaxLanguages) {
        if (language.extensions.empty() && language.fileNames.empty()) continue;
        std::string patterns(language.fileNames);
        ReplaceAll(patterns, ",", ";");
        if (!language.extensions.empty()) {
            if (!patterns.empty()) patterns += ";";
            patterns += "*.";
            patterns += language.extensions;
            ReplaceAll(patterns, ",", ";*.");
        }
        std::string entry = pattern;
        ReplaceAll(entry, "%Name", language.name);
        ReplaceAll(entry, "%Exts", patterns);
        filter += entry + "|";
        all += patterns + ";";
    }
    if (!allSupported) return filter;
    if (!all.empty()) all.pop_back();
    return "All Supported Text Files|" + all + "|" + filter + "All Files (*.*)|*.*||";
}

std::vector<LANGUAGEMENUITEM> CSyntaxParserFactory::GetLanguageMenu(const CSyntaxParser* current) const {
    std::vector<LANGUAGEMENUITEM> items;
    const int checked = current ? current->GetLanguageNumber() : 0;
    for (int i = 1; i < GetDefinitionCount(); ++i)
        items.push_back({std::string(kSyntaxLanguages[i].name), kFirstLanguageCommand + i, i == checked});
    return items;
}

CSyntaxParser* CSyntaxParserFactory::DefinitionForCommand(int command) const {
    CSyntaxParser* definition = nullptr;
    if (command >= kFirstLanguageCommand && command <= kLastLanguageCommand)
        definition = FindDefinitionByNumber(command - kFirstLanguageCommand);
    return definition ? definition : FindDefinitionByNumber(0);
}

std::string CSyntaxParserFactory::LanguageCommandStatus(int command) const {
    int number = command - kFirstLanguageCommand;
    if (command < kFirstLanguageCommand || command > kLastLanguageCommand || number >= GetDefinitionCount())
        number = 0;
    const SyntaxLanguage& language = kSyntaxLanguages[number];
    std::string status = "Extensions:" + std::string(language.extensions);
    if (!language.fileNames.empty()) status += " File names:" + std::string(language.fileNames);
    return status;
}

}  // namespace corvatine
