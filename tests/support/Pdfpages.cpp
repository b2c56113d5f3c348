/*
 * Runs command line tools as child processes and turns their output into values that tests can
 * compare. Each public function that reads a file starts its tool through RunCode, directly or by
 * way of Run, which collects standard output in a string; the function then picks its figures,
 * words or codes out of that text. Page pictures are the exception: the tool writes them to disk
 * and they are found again by file name. OverlappingWords starts nothing and works on the boxes
 * that PdfWords read.
 */
#include "tests/support/Pdfpages.h"

#include "tests/support/Shots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; the child is given the test's own environment
// through it.
extern char** environ;

namespace testsupport {

namespace {

// Runs program with args (found on PATH, no shell) and keeps its standard
// output; answers its exit code, -1 when it could not run or did not exit.
// Quiet, its standard error goes nowhere.
int RunCode(const std::vector<std::string>& args, std::string& out, bool quiet = false) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order they are added, so the pipe's write end is copied
    // to standard output before both original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The argument array wants writable char pointers, which args cannot give. The pointers lead
    // into these copies, so the copies must stay unchanged until the spawn is done.
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end, or the read loop would never meet the end of the
    // pipe, even after the child has gone.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    char buffer[4096];
    ssize_t n;
    // The output is drained before the wait: a child that filled the pipe while the parent sat in
    // waitpid would block, and neither would go on.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The same; true when it exited with 0.
bool Run(const std::vector<std::string>& args, std::string& out) {
    return RunCode(args, out) == 0;
}

} // namespace

int PdfPageCount(const std::string& pdf) {
    std::string out;
    if (!Run({"pdfinfo", pdf}, out)) return -1;
    // The leading newline ties the match to the start of a line, so a title with "Pages:" inside
    // it is not taken for the count. The 7 below is the length of this search text.
    std::size_t at = out.find("\nPages:");
    if (at == std::string::npos) return -1;
    return std::stoi(out.substr(at + 7));
}

std::pair<int, int> PdfPageSize(const std::string& pdf) {
    std::string out;
    if (!Run({"pdfinfo", pdf}, out)) return {-1, -1};
    std::size_t at = out.find("\nPage size:");
    if (at == std::string::npos) return {-1, -1};
    double w = 0, h = 0;
    // A line giving 595.276 x 841.89 comes back as 595 and 842.
    if (std::sscanf(out.c_str() + at + 11, " %lf x %lf", &w, &h) != 2) return {-1, -1};
    return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

std::string PdfText(const std::string& pdf) {
    std::string out;
    // The "-" as output name sends the text to standard output, where the pipe collects it.
    if (!Run({"pdftotext", "-layout", pdf, "-"}, out)) return {};
    return out;
}

namespace {

// The text of an XHTML element with its five entities read back.
std::string Unescape(const std::string& text) {
    std::string out;
    // One pass, so text that was escaped twice loses one level only: "&amp;lt;" becomes "&lt;".
    // After a match i rests on the semicolon and the loop steps past it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        static const std::pair<const char*, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool found = false;
        for (const auto& [name, c] : entities)
            if (text.compare(i, std::strlen(name), name) == 0) {
                out += c;
                i += std::strlen(name) - 1;
                found = true;
                break;
            }
        // An ampersand that starts none of the five stays as it is, and the characters after it
        // are copied one by one.
        if (!found) out += '&';
    }
    return out;
}

double Attribute(const std::string& tag, const char* name) {
    const std::size_t at = tag.find(std::string(name) + "=\"");
    // A missing attribute reads as 0; atof stops by itself at the closing quote.
    return at == std::string::npos ? 0 : std::atof(tag.c_str() + at + std::strlen(name) + 2);
}

} // namespace

std::vector<std::vector<PdfWord>> PdfWords(const std::string& pdf) {
    std::string out;
    std::vector<std::vector<PdfWord>> pages;
    if (!Run({"pdftotext", "-bbox", pdf, "-"}, out)) return pages;
    // Walks the page and word tags in the order they stand in the output, taking whichever comes
    // first from at, so each word lands in the page opened last.
    for (std::size_t at = 0;;) {
        const std::size_t page = out.find("<page ", at);
        const std::size_t word = out.find("<word ", at);
        if (word == std::string::npos && page == std::string::npos) break;
        if (page != std::string::npos && (word == std::string::npos || page < word)) {
            // Added as soon as the tag is met, so a page without words keeps its empty place and
            // the index still tells the page.
            pages.emplace_back();
            at = page + 6;
            continue;
        }
        const std::size_t close = out.find('>', word);
        const std::size_t end = out.find("</word>", close);
        // Output that breaks off inside a word, or a word ahead of the first page, ends the
        // reading; the words gathered so far are still returned.
        if (close == std::string::npos || end == std::string::npos || pages.empty()) break;
        const std::string tag = out.substr(word, close - word);
        PdfWord w;
        w.text = Unescape(out.substr(close + 1, end - close - 1));
        w.xMin = Attribute(tag, "xMin");
        w.yMin = Attribute(tag, "yMin");
        w.xMax = Attribute(tag, "xMax");
        w.yMax = Attribute(tag, "yMax");
        pages.back().push_back(std::move(w));
        at = end + 7;
    }
    return pages;
}

std::vector<std::pair<PdfWord, PdfWord>> OverlappingWords(const std::vector<PdfWord>& page,
                                                          double tolerance) {
    std::vector<std::pair<PdfWord, PdfWord>> pairs;
    for (std::size_t i = 0; i < page.size(); ++i)
        for (std::size_t j = i + 1; j < page.size(); ++j) {
            const PdfWord& a = page[i];
            const PdfWord& b = page[j];
            // The shared width, negative when the boxes lie apart: 10 to 20 and 18 to 30 share 2,
            // while 10 to 20 and 20 to 30 share 0.
            const double x = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
            const double y = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            if (x > tolerance && y > tolerance) pairs.emplace_back(a, b);
        }
    return pairs;
}

std::vector<std::string> PdfPagesToPng(const std::string& pdf, const std::string& name, int dpi) {
    namespace fs = std::filesystem;
    fs::path prefix = ShotPath(name);
    auto pagesOf = [&] {
        // pdftoppm numbers the pages <prefix>-1.png ... (zero-padded to the widest number).
        std::vector<std::pair<int, std::string>> pages;
        for (const fs::directory_entry& e : fs::directory_iterator(prefix.parent_path())) {
            std::string file = e.path().filename().string();
            std::string head = prefix.filename().string() + "-";
            if (file.rfind(head, 0) != 0 || e.path().extension() != ".png") continue;
            std::string number = file.substr(head.size(), file.size() - head.size() - 4);
            // Digits only, so for the name "bill" the file "bill-copy-1.png" is left alone, by the
            // removal as well.
            if (number.empty() || !std::all_of(number.begin(), number.end(), ::isdigit)) continue;
            pages.emplace_back(std::stoi(number), e.path().string());
        }
        // The number comes first in the pair, so page 10 follows page 9 whatever the zero padding.
        std::sort(pages.begin(), pages.end());
        return pages;
    };
    // Without this, a print of two pages after one of three would still list the old third page.
    for (const auto& page : pagesOf())
        fs::remove(page.second);
    std::string out;
    if (!Run({"pdftoppm", "-r", std::to_string(dpi), "-png", pdf, prefix.string()}, out)) return {};
    std::vector<std::string> paths;
    for (const auto& page : pagesOf())
        paths.push_back(page.second);
    return paths;
}

std::optional<std::vector<std::string>> Code39In(const std::string& png) {
    std::string out;
    // 0: codes found; 4: none; -1: no zbarimg to run; others: a failure,
    // said as what it read, so it shows beside the codes expected.
    // Its image library talks of a desktop bus it looks for: not the test's.
    const int code =
        RunCode({"zbarimg", "--quiet", "--raw", "-Sdisable", "-Scode39.enable", png}, out, true);
    if (code < 0) return std::nullopt;
    // The failure travels as a value, because an empty list would read as a picture without codes.
    if (code != 0 && code != 4) return std::vector<std::string>{"<zbarimg: " + std::to_string(code) + ">"};
    std::vector<std::string> codes;
    std::size_t start = 0;
    // Each line ended by a newline is one code; text after the last newline is not taken.
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        codes.push_back(out.substr(start, end - start));
    return codes;
}

} // namespace testsupport
