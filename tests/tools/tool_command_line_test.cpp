// Every program answers --help and --version like a Linux command, and a
// bad option gets one line on standard error and the program's own status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Result of one run; status stays -1 when popen fails or the program ends by a signal rather than
// an exit.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs a built program by name through the shell with standard input from /dev/null. Standard
// output comes back over the pipe, while standard error goes to a file named after the program
// under the build folder, which is read and removed once the program has ended.
ToolRun Start(const std::string& program, const std::string& arguments) {
    const std::string errFile =
        std::string(NOCTURO_BINARY_DIR) + "/tool-command-line-" + program + ".err";
    const std::string command = std::string(NOCTURO_BINARY_DIR) + "/bin/" + program + " " +
                                arguments + " 2>" + errFile + " </dev/null";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n;
    // The whole output is read before pclose, so the program never blocks on a full pipe.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    // pclose gives a wait status; WEXITSTATUS keeps only its low 8 bits, which is why the table
    // below can expect 255.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The error file is only complete after pclose has waited for the program, so it is read here
    // and not earlier.
    std::ifstream in(errFile);
    std::stringstream err;
    err << in.rdbuf();
    run.err = err.str();
    std::remove(errFile.c_str());
    return run;
}

TEST(ToolCommandLineTest, HelpVersionAndBadOptions) {
    struct Case {
        const char* program;
        int usageStatus;       // a bad option ends with this
        const char* anOption;  // one option the help must explain
    } cases[] = {
        {"Nocturo.scr", 255, "--window-id"},     {"nocturo-sky", 2, "--detail"},
        {"nocturo-snapshot", 2, "--no-stars"},   {"nocturo-settings", 2, "--key"},
        {"nocturo-pack", 1, "--version"},        {"nocturo-unpack", 1, "--version"},
        {"nocturo-moon-pictures", 1, "--small"}, {"setup_nocturo", 2, "--unattended"},
        {"nocturo-wallpaper", 2, "--enable"},
    };
    for (const Case& c : cases) {
        for (const char* help : {"--help", "-h"}) {
            const ToolRun run = Start(c.program, help);
            EXPECT_EQ(run.status, 0) << c.program << " " << help;
            EXPECT_NE(run.out.find("sage"), std::string::npos) << c.program;  // Usage / usage
            EXPECT_NE(run.out.find(c.anOption), std::string::npos) << c.program;
            // "xample" matches both "Example" and "example", so the help must show at least one
            // example line.
            EXPECT_NE(run.out.find("xample"), std::string::npos) << c.program;
            EXPECT_EQ(run.err, "") << c.program;
        }
        const ToolRun version = Start(c.program, "--version");
        EXPECT_EQ(version.status, 0) << c.program;
        EXPECT_EQ(version.out, std::string(c.program) + " (Nocturo) " NOCTURO_VERSION "\n");
        const ToolRun bad = Start(c.program, "--no-such-option");
        EXPECT_EQ(bad.status, c.usageStatus) << c.program;
        EXPECT_EQ(bad.out, "") << c.program;
        // The first newline must be the last character: the message is exactly one line ending in
        // a newline.
        EXPECT_EQ(bad.err.find('\n'), bad.err.size() - 1) << c.program << ": " << bad.err;
    }
}

}  // namespace
