// The five forms of --check's findings, written in-process: each form's exact bytes for a file
// whose name holds a backslash, a blank, a comma and DEL, and for a file that cannot be read; SARIF's file URIs;
// SARIF's fixes applied to the template by a plain applier, as a tool that reads the log applies them; the full form's
// caret under a line whose bytes show wider than they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "check/diagnostic_forms.h"
#include "check/template_check.h"
#include "check/template_fixes.h"
#include "test_support.h"

namespace {
using Json = nlohmann::json;

const std::string HostileName = "my dir\\a,b\x7f.frm";
// Line 2 shows as "ESC[1mAB^ICD": the finding's bytes AB, tab, C start at column 5.
const std::string Bytes = "[HEADER_BEGIN]\r\n\x1b[1mAB\tCD\r\n";

Diagnostic Finding() {
    Diagnostic d;
    d.line = 2;
    d.column = 5;
    d.endLine = 2;
    d.endColumn = 9;
    d.severity = Severity::Warning;
    d.check = CheckId::Macro;
    d.message = "m";
    d.fix = Fix{21, 25, "xy", "t"};
    return d;
}

std::string Formatted(CheckForm form, const std::string& name, std::vector<Diagnostic> findings) {
    return FormatFindings(form, {FileFindings{name, Bytes, std::move(findings)}});
}

// Strict base64: whole groups of four, "=" only as the padding of the last one.
std::optional<std::string> DecodeBase64(std::string_view text) {
    constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        int padding = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char ch = text[i + k];
            const bool last = i + 4 == text.size();
            if (ch == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                ++padding;
                group <<= 6;
                continue;
            }
            const size_t digit = Digits.find(ch);
            if (digit == std::string_view::npos || padding > 0) return std::nullopt;
            group = group << 6 | static_cast<uint32_t>(digit);
        }
        out += static_cast<char>(group >> 16 & 0xFF);
        if (padding < 2) out += static_cast<char>(group >> 8 & 0xFF);
        if (padding < 1) out += static_cast<char>(group & 0xFF);
    }
    return out;
}

// Every replacement of every fix in the log, made on the bytes from the last to the first.
std::string ApplySarifFixes(const std::string& sarif, std::string bytes) {
    struct Replacement {
        size_t offset;
        size_t length;
        std::string inserted;
    };
    std::vector<Replacement> replacements;
    const Json log = Json::parse(sarif);
    for (const Json& result : log["runs"][0]["results"]) {
        if (!result.contains("fixes")) continue;
        for (const Json& change : result["fixes"][0]["artifactChanges"])
            for (const Json& replacement : change["replacements"]) {
                const std::optional<std::string> inserted =
                    DecodeBase64(replacement["insertedContent"]["binary"].get<std::string>());
                EXPECT_TRUE(inserted) << replacement.dump();
                replacements.push_back({replacement["deletedRegion"]["byteOffset"].get<size_t>(),
                                        replacement["deletedRegion"]["byteLength"].get<size_t>(),
                                        inserted.value_or("")});
            }
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.offset > b.offset; });
    for (const Replacement& r : replacements) {
        EXPECT_LE(r.offset + r.length, bytes.size());
        bytes.replace(r.offset, r.length, r.inserted);
    }
    return bytes;
}
}  // namespace

TEST(DiagnosticForms, EachFormWritesAHostileNameAsItsReaderNeedsIt) {
    struct Case {
        CheckForm form;
        std::string expected;
    };
    const Case cases[] = {
        {CheckForm::Gcc, "my dir\\a,b?.frm:2:5: warning: m [macro]\n"},
        {CheckForm::Full,
         "my dir\\a,b?.frm:2:5: warning: m [macro]\n"
         " 2 | ESC[1mAB^ICD\n"
         "   |       ^~~~~\n"
         "   = fix: t\n"},
        {CheckForm::Json,
         "[\n  {\"file\":\"my dir\\\\a,b\\u007f.frm\",\"line\":2,\"column\":5,\"endLine\":2,\"endColumn\":9,"
         "\"severity\":\"warning\",\"check\":\"macro\",\"message\":\"m\","
         "\"fix\":{\"start\":21,\"end\":25,\"replacement\":\"xy\",\"replacementBase64\":\"eHk=\",\"title\":\"t\"}}\n]"
         "\n"},
        {CheckForm::Github, "::warning file=my dir\\a%2Cb?.frm,line=2,col=5,endLine=2,endColumn=9,title=macro::m\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        EXPECT_EQ(Formatted(c.form, HostileName, {Finding()}), c.expected);
    }
    EXPECT_EQ(Formatted(CheckForm::Json, HostileName, {}), "[]\n");
    EXPECT_EQ(Formatted(CheckForm::Github, "a:b,c%d\r\ne", {Finding()}),
              "::warning file=a%3Ab%2Cc%25d%0D%0Ae,line=2,col=5,endLine=2,endColumn=9,title=macro::m\n");
}

// A finding past the board's first stop: a line of text says so after the message, json and SARIF
// as fields (SARIF also as a related location), the message itself unchanged.
TEST(DiagnosticForms, EachFormShowsAFindingPastTheStop) {
    Diagnostic d = Finding();
    d.fix.reset();
    d.pastStop = true;
    d.stopLine = 1;
    const std::string shown = "m; the board stops in line 1 before it gets here";
    EXPECT_EQ(Formatted(CheckForm::Gcc, "t.frm", {d}), "t.frm:2:5: warning: " + shown + " [macro]\n");
    EXPECT_EQ(Formatted(CheckForm::Github, "t.frm", {d}),
              "::warning file=t.frm,line=2,col=5,endLine=2,endColumn=9,title=macro::" + shown + "\n");
    const Json json = Json::parse(Formatted(CheckForm::Json, "t.frm", {d}))[0];
    EXPECT_EQ(json["message"], "m");
    EXPECT_EQ(json["stopLine"], 1);
    const Json result = Json::parse(Formatted(CheckForm::Sarif, "t.frm", {d}))["runs"][0]["results"][0];
    EXPECT_EQ(result["message"]["text"], "m");
    EXPECT_EQ(result["properties"], (Json{{"pastStop", true}, {"stopLine", 1}}));
    EXPECT_EQ(result["relatedLocations"][0]["physicalLocation"]["region"]["startLine"], 1);
    d.pastStop = false;
    EXPECT_FALSE(Json::parse(Formatted(CheckForm::Json, "t.frm", {d}))[0].contains("stopLine"));
}

// A template that cannot be read: the read check's one finding, about the file as a whole, in
// each form as that form names a file without a place; --ignore leaves it out like any other.
TEST(DiagnosticForms, EachFormShowsATemplateThatCannotBeRead) {
    CheckInput input;
    input.clock = FixedClock;
    input.unread = ReadFailure{"No such file or directory", 2, "; see here", 0};
    const std::vector<Diagnostic> unread = CheckTemplate("", input);
    ASSERT_EQ(unread.size(), 1u);
    const std::string message =
        "cannot read the template: No such file or directory; the board shows \"Runtime error 002\" and exits with "
        "2; see here";
    const auto forms = [&](CheckForm form) { return FormatFindings(form, {FileFindings{"t.frm", "", unread}}); };
    EXPECT_EQ(forms(CheckForm::Gcc), "t.frm: error: " + message + " [read]\n");
    EXPECT_EQ(forms(CheckForm::Full), "t.frm: error: " + message + " [read]\n");
    EXPECT_EQ(forms(CheckForm::Github), "::error file=t.frm,title=read::" + message + "\n");
    EXPECT_EQ(forms(CheckForm::Json),
              "[\n  {\"file\":\"t.frm\",\"line\":0,\"column\":0,\"endLine\":0,\"endColumn\":0,\"severity\":\"error\","
              "\"check\":\"read\",\"message\":\"" +
                  std::string("cannot read the template: No such file or directory; the board shows \\\"Runtime "
                              "error 002\\\" and exits with 2; see here") +
                  "\"}\n]\n");
    const Json result = Json::parse(forms(CheckForm::Sarif))["runs"][0]["results"][0];
    EXPECT_EQ(result, (Json{{"ruleId", "read"},
                            {"ruleIndex", static_cast<int>(CheckId::Read)},
                            {"level", "error"},
                            {"message", {{"text", message}}},
                            {"locations", {{{"physicalLocation", {{"artifactLocation", {{"uri", "t.frm"}}}}}}}}}));

    // A reason the board does not share (a pipe the tool refuses) names no stop of the board.
    input.unread = ReadFailure{"not a regular file", 0, "", 0};
    EXPECT_EQ(CheckTemplate("", input)[0].message, "cannot read the template: not a regular file");
    input.ignored.set(static_cast<size_t>(CheckId::Read));
    EXPECT_TRUE(CheckTemplate("", input).empty());
}

// The SARIF result in full, and the URI of each kind of name: relative names percent-encoded,
// absolute ones as file URIs whose path never starts a host.
TEST(DiagnosticForms, SarifResultsAndTheirUris) {
    const Json log = Json::parse(Formatted(CheckForm::Sarif, HostileName, {Finding()}));
    EXPECT_EQ(log["version"], "2.1.0");
    EXPECT_EQ(log["runs"][0]["tool"]["driver"]["rules"].size(), CheckCount);
    const Json artifact = {{"uri", "my%20dir%5Ca%2Cb%7F.frm"}};
    const Json expected = {
        {"ruleId", "macro"},
        {"ruleIndex", static_cast<int>(CheckId::Macro)},
        {"level", "warning"},
        {"message", {{"text", "m"}}},
        {"locations",
         {{{"physicalLocation",
            {{"artifactLocation", artifact},
             {"region", {{"startLine", 2}, {"startColumn", 5}, {"endLine", 2}, {"endColumn", 9}}}}}}}},
        {"fixes",
         {{{"description", {{"text", "t"}}},
           {"artifactChanges",
            {{{"artifactLocation", artifact},
              {"replacements",
               {{{"deletedRegion", {{"byteOffset", 21}, {"byteLength", 4}}},
                 {"insertedContent", {{"binary", "eHk="}}}}}}}}}}}}};
    EXPECT_EQ(log["runs"][0]["results"][0], expected);

    const std::pair<std::string, std::string> uris[] = {
        {"/tmp/x.frm", "file:///tmp/x.frm"},
        {"//tmp/x.frm", "file:///tmp/x.frm"},
        {"a b/c,d.frm", "a%20b/c%2Cd.frm"},
        {"\xc3\xa9.frm", "%C3%A9.frm"},
    };
    for (const auto& [name, uri] : uris) {
        const Json named = Json::parse(Formatted(CheckForm::Sarif, name, {Finding()}));
        EXPECT_EQ(named["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], uri)
            << name;
    }
}

// Replacements of every length modulo 3 (so every padding of base64) and deletions of every
// size, and the fixes of a real check, applied from the log give the fixed template.
TEST(DiagnosticForms, SarifFixesAppliedFromTheLogGiveTheFixedTemplate) {
    const std::string bytes = "0123456789abcdef";
    struct Edit {
        size_t start;
        size_t end;
        std::string replacement;
    };
    const std::vector<Edit> edits = {{0, 0, "A"},
                                     {1, 3, "BC"},
                                     {4, 5, "DEF"},
                                     {6, 10, ""},
                                     {12, 16, std::string("\xff\x00\x1b", 3)}};
    std::vector<Diagnostic> findings;
    for (const Edit& edit : edits) {
        Diagnostic d = Finding();
        d.fix = Fix{edit.start, edit.end, edit.replacement, "t"};
        findings.push_back(d);
    }
    const std::string sarif = FormatFindings(CheckForm::Sarif, {FileFindings{"t.frm", bytes, findings}});
    EXPECT_EQ(ApplySarifFixes(sarif, bytes), std::string("A0BC3DEF5ab\xff\x00\x1b", 14));

    const std::string faulty = CrLf(
        {"SHOW = 2 ;two", "[HEADER_BEGIN]", "\xe2\x96\x88\xe2\x96\x91 x", "[USER]", "@NAME( 12 )", "[HEADER_END]"});
    CheckInput input;
    input.clock = FixedClock;
    const std::string real =
        FormatFindings(CheckForm::Sarif, {FileFindings{"t.frm", faulty, CheckTemplate(faulty, input)}});
    EXPECT_EQ(ApplySarifFixes(real, faulty), FixTemplate(faulty, input).bytes);
    EXPECT_EQ(ApplySarifFixes(real, faulty),
              CrLf({"SHOW=2;two", "[HEADER_BEGIN]", "\xdb\xb0 x", "[USER]", "@NAME(12)", "[HEADER_END]"}));
}

// The caret stands under the finding's first byte as the line shows, and the tildes cover what
// its bytes show as: a control before it or in it takes two or three columns.
TEST(DiagnosticForms, FullFormCaretFollowsTheShownWidth) {
    struct Case {
        std::string line;
        int32_t column;
        int32_t endColumn;
        std::string shown;
        std::string marks;
    };
    const Case cases[] = {
        {"AB\tCD", 2, 4, "AB^ICD", " ^~~"},
        {"\x1b[1mX", 5, 6, "ESC[1mX", "      ^"},
        {"\x01\x1b\x7fZZ", 4, 6, "^AESC^?ZZ", "       ^~"},
        {"plain", 1, 6, "plain", "^~~~~"},
    };
    for (const Case& c : cases) {
        Diagnostic d = Finding();
        d.line = 1;
        d.endLine = 1;
        d.column = c.column;
        d.endColumn = c.endColumn;
        d.fix.reset();
        const std::string out = FormatFindings(CheckForm::Full, {FileFindings{"t.frm", c.line + "\r\n", {d}}});
        EXPECT_EQ(out, "t.frm:1:" + std::to_string(c.column) + ": warning: m [macro]\n 1 | " + c.shown + "\n   | " +
                           c.marks + "\n")
            << c.shown;
    }
}
