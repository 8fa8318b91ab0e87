// The manual: every anchor that F1 can ask for exists, and every example
// prints what the manual says it prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/NumText.h"
#include "help/HelpAnchor.h"

using namespace miqor;

namespace {
// A file that will not open gives an empty string, which EveryAnchorExists then rejects.
std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
std::string unescape(std::string s) {
    // "&amp;" is replaced last so that "&amp;lt;" becomes "&lt;" and not "<".
    for (auto [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"},
                            {"&gt;", ">"},
                            {"&quot;", "\""},
                            {"&#x27;", "'"},
                            {"&amp;", "&"}}) {
        // The index moves past the replacement text so that the replaced text is never scanned
        // again.
        for (size_t i = 0; (i = s.find(from, i)) != std::string::npos; i += to.size()) s.replace(i, from.size(), to);
    }
    return s;
}
// Lines without trailing blanks; empty lines at the end dropped.
std::string tidy(const std::string& s) {
    std::string out, line;
    std::istringstream in(s);
    while (std::getline(in, line)) {
        // Taking off the CR makes CRLF and LF output compare the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    while (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
    // Output made only of empty lines becomes "", the same as no output at all.
    return out == "\n" ? "" : out;
}
// Runs a program; returns the exit status and standard output or error.
int run(const std::string& prog, bool dll, std::string& out, std::string& err) {
    // Names of this process alone: other test runs may share the folder.
    const std::string dir = ::testing::TempDir() + "miqor-manual-" + std::to_string(getpid());
    // The input, output and error files share one base name.
    const std::string in = dir + ".q", o = dir + ".out", e = dir + ".err";
    std::ofstream(in, std::ios::binary) << prog;
    // The runner's path is single-quoted, and the temporary paths go in unquoted. The dll flag
    // adds "--engine dll".
    std::string cmd = std::string("'") + MIQOR_RUN + "'" + (dll ? " --engine dll " : " ") + in + " >" + o + " 2>" + e;
    int rc = std::system(cmd.c_str());
    out = slurp(o);
    err = slurp(e);
    // A run that ends by a signal gives -1, which matches neither expected status.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
}  // namespace

TEST(Manual, EveryAnchorExists) {
    const std::string html = slurp(MIQOR_MANUAL);
    ASSERT_FALSE(html.empty());
    for (const std::u16string& a : allHelpAnchors()) {
        // The anchor must carry both id and name attributes, in this order, for the exact text to
        // match.
        const std::string tag = "<a id=\"" + u8(a) + "\" name=\"" + u8(a) + "\">";
        EXPECT_NE(html.find(tag), std::string::npos) << u8(a);
    }
}

TEST(Manual, EveryExamplePrintsWhatItSays) {
    const std::string html = slurp(MIQOR_MANUAL);
    // An example is a "run" pre followed directly by an "out" or "err" pre. Their contents cannot
    // hold "<", so the HTML must escape it.
    std::regex ex(R"re(<pre class="run"( data-engine="dll")?>([^<]*)</pre><pre class="(out|err)">([^<]*)</pre>)re");
    int n = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), ex); it != std::sregex_iterator(); ++it, ++n) {
        const std::smatch& m = *it;
        const std::string prog = unescape(m[2].str());
        SCOPED_TRACE(prog);
        std::string out, err;
        // An example that carries data-engine="dll" runs with the dll engine.
        int rc = run(prog, m[1].matched, out, err);
        if (m[3] == "out") {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(tidy(out), tidy(unescape(m[4].str())));
        } else {
            // Error examples must exit with 1, and only the first line of the error output is
            // compared, without its leading blanks.
            EXPECT_EQ(rc, 1);
            std::string first = tidy(err).substr(0, tidy(err).find('\n'));
            while (!first.empty() && first.front() == ' ') first.erase(0, 1);
            EXPECT_EQ(first, unescape(m[4].str()));
        }
    }
    // Fewer than 21 matches would mean the pattern no longer fits the manual.
    EXPECT_GT(n, 20);
}
