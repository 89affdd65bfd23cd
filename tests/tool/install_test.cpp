// cmake --install: the library, its header, the command, the pkg-config file
// and the CMake package, and a host built against them from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "host/reference_host.h"
#include "tool/program.h"

namespace vwks::test {
namespace {

// Installs into a scratch prefix and then works from there: first the installed command, then
// pkg-config, then a C host configured, built and run as a separate project.
TEST(Install, InstallsALibraryACommandAndThePackageFilesAHostNeeds) {
    ScratchDir dir;
    const std::string prefix = dir / "prefix";
    // --prefix overrides the prefix the build was configured with, so the test writes nothing
    // outside its scratch directory.
    ProgramResult install = RunProgram({VWKS_CMAKE_COMMAND, "--install", VWKS_BINARY_DIR, "--prefix", prefix});
    // Fatal, because everything after it uses the installed files.
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    for (const char* file : {"bin/vwks", "include/vwks/wcvt_filter.h", "lib/pkgconfig/vwksfilter.pc",
                             "lib/cmake/vwks/vwksConfig.cmake", "lib/cmake/vwks/vwksConfigVersion.cmake",
                             "lib/libvwksfilter.so.0", "lib/libvwks.so.0", "include/vwks/vwks.h",
                             "lib/pkgconfig/vwks.pc"}) {
        EXPECT_TRUE(Exists(prefix + "/" + file)) << file;
    }

    // The installed command loads the installed filter.
    ProgramResult version = RunProgram({prefix + "/bin/vwks", "--version"});
    // The /bin/../lib/ part shows that the filter is found relative to the command itself. A path
    // fixed at build time would not contain the scratch prefix and would fail this check.
    EXPECT_NE(version.out.find("(filter " + prefix + "/bin/../lib/libvwksfilter.so.0)"), std::string::npos)
        << version.out;
    // No VWKS_FILTER is passed here, so the conversion exercises the command's own lookup of the
    // filter.
    ProgramResult text = RunProgram(
        {prefix + "/bin/vwks", "convert", std::string(VWKS_SOURCE_DIR) + "/examples/sample-v1.wks"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Office supplies"), std::string::npos);

    // pkg-config names the library to load, wherever the prefix went.
    if (Exists("/usr/bin/pkg-config")) {
        // PKG_CONFIG_PATH puts the scratch prefix on the search path, where pkg-config would not
        // look by itself.
        ProgramResult pc = RunProgram({"/usr/bin/pkg-config", "--variable=filter", "vwksfilter"},
                                      {"PKG_CONFIG_PATH=" + prefix + "/lib/pkgconfig"});
        ASSERT_EQ(pc.exitCode, 0) << pc.err;
        // The next line drops the last character, the newline after the printed path. On empty
        // output the length minus one would wrap round, so this check has to stop the test first.
        ASSERT_FALSE(pc.out.empty());
        EXPECT_TRUE(Exists(pc.out.substr(0, pc.out.size() - 1))) << pc.out;
    }

    // A host of its own, written from the installed header alone, finds the
    // package and converts a worksheet with the installed filter: a wrong
    // offset, size or record length in the header fails here.
    const std::string project = dir / "host";
    std::filesystem::create_directories(project);
    // The source is copied out of the tree, so the vwks header it needs has to come through the
    // installed package and not from a neighbouring directory.
    std::filesystem::copy_file(std::string(VWKS_SOURCE_DIR) + "/tests/tool/outside_host.c",
                               project + "/main.c");
    // -Werror makes a warning in the installed header fail the build as well, since the host
    // compiles as plain C with -Wall and -Wextra. The imported target vwks::vwksfilter brings in
    // the include path.
    WriteFile(project + "/CMakeLists.txt",
              "cmake_minimum_required(VERSION 3.25)\n"
              "project(outside_host LANGUAGES C)\n"
              "find_package(vwks 0.1 REQUIRED)\n"
              "add_executable(outside_host main.c)\n"
              "target_compile_options(outside_host PRIVATE -Wall -Wextra -Werror)\n"
              "target_link_libraries(outside_host PRIVATE vwks::vwksfilter ${CMAKE_DL_LIBS})\n"
              "target_compile_definitions(outside_host PRIVATE FILTER=\"$<TARGET_FILE:vwks::vwksfilter>\")\n");
    const std::string build = dir / "build";
    // CMAKE_PREFIX_PATH is what lets find_package see the package in the scratch prefix.
    std::vector<std::string> configureArgs = {VWKS_CMAKE_COMMAND, "-S", project, "-B", build,
                                              "-DCMAKE_PREFIX_PATH=" + prefix};
#if defined(__SANITIZE_ADDRESS__)
    // A sanitized filter loads only into a sanitized program.
    configureArgs.push_back("-DCMAKE_C_FLAGS=-fsanitize=address,undefined");
    // The sanitizer flags are needed both when compiling and when linking, because the link step
    // brings in the runtime.
    configureArgs.push_back("-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined");
#endif
    ProgramResult configure = RunProgram(configureArgs);
    ASSERT_EQ(configure.exitCode, 0) << configure.out << configure.err;
    ProgramResult compiled = RunProgram({VWKS_CMAKE_COMMAND, "--build", build});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
    const std::string sample = std::string(VWKS_SOURCE_DIR) + "/examples/sample-v1.wks";
    // The filter's path is given as an argument, so the host runs against the copy just installed.
    ProgramResult ran =
        RunProgram({build + "/outside_host", prefix + "/lib/libvwksfilter.so.0", sample});
    ASSERT_EQ(ran.exitCode, 0) << ran.out << ran.err;
    // These two status lines are also the 2 taken off the line count at the end of the test.
    EXPECT_NE(ran.out.find("run status 0\nend status 0\n"), std::string::npos) << ran.out;
    // Cells at the header's offsets: a label's column and text, a number's
    // value and shown text.
    for (const char* line : {"cell 0 -\ntext Paper\n", "cell 1 12.5\ntext 12.50\n",
                             "cell 5 12000\ntext 12,000\n"})
        EXPECT_NE(ran.out.find(line), std::string::npos) << line << " in\n" << ran.out;
    // As many records as the reference host receives from the same file.
    host::Conversion reference;
    // The reference host converts the same sample inside this process and supplies the expected
    // number of records, so the count need not be written down here and follows the sample if it
    // changes.
    ASSERT_TRUE(reference.SetInputFile(sample));
    ASSERT_EQ(reference.ConvertAll(), 0);
    const auto lines = static_cast<size_t>(std::count(ran.out.begin(), ran.out.end(), '\n'));
    // The host prints one line for each record, a cell line or a text line, plus the two status
    // lines. A filter that sent too few or too many records would pass the text checks above but
    // not this one.
    EXPECT_EQ(lines - 2, reference.Records().size());
}

// Does for the C++ library what the test above does for the filter: a small program outside the
// tree is built against the installed files and run.
TEST(Install, AProgramOfItsOwnReadsAWorksheetThroughTheInstalledLibrary) {
    ScratchDir dir;
    const std::string prefix = dir / "prefix";
    ProgramResult install = RunProgram({VWKS_CMAKE_COMMAND, "--install", VWKS_BINARY_DIR, "--prefix", prefix});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    // The same program found through the CMake package and through pkg-config.
    const struct {
        const char* name;
        // The CMake lines that differ between the two ways. An imported CMake target gives the
        // build its run-time library path, but flags from pkg-config do not, so that way sets
        // BUILD_RPATH from VWKS_LIBDIR or the program would not find the library when started.
        const char* findAndLink;
    } ways[] = {
        {"cmake", "find_package(vwks 0.1 REQUIRED)\n"
                  "add_executable(outside_reader main.cpp)\n"
                  "target_link_libraries(outside_reader PRIVATE vwks::vwks)\n"},
        {"pkg-config", "find_package(PkgConfig REQUIRED)\n"
                       "pkg_check_modules(VWKS REQUIRED IMPORTED_TARGET vwks)\n"
                       "add_executable(outside_reader main.cpp)\n"
                       "target_link_libraries(outside_reader PRIVATE PkgConfig::VWKS)\n"
                       "set_target_properties(outside_reader PROPERTIES BUILD_RPATH ${VWKS_LIBDIR})\n"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way gets its own project and build directory, so the second configure can't pick up
        // cached results from the first.
        const std::string project = dir / (std::string("reader-") + way.name);
        std::filesystem::create_directories(project);
        // C++20 is required by the designated initializer {.format = ...} in the program below.
        WriteFile(project + "/CMakeLists.txt",
                  std::string("cmake_minimum_required(VERSION 3.25)\n"
                              "project(outside_reader LANGUAGES CXX)\n"
                              "set(CMAKE_CXX_STANDARD 20)\n") +
                      way.findAndLink);
        // The program covers three uses in one run: it prints cell A1, writes the book as CSV,
        // then tries to read its own executable through argv[0]. That last read must throw, and
        // since the error is caught and printed, the program still exits with 0.
        WriteFile(project + "/main.cpp",
                  "#include <iostream>\n#include <vwks/vwks.h>\n"
                  "int main(int argc, char** argv) {\n"
                  "  try {\n"
                  "    vwks::Book book = vwks::Read(argv[1]);\n"
                  "    std::cout << book.pages[0].FindCell(\"A1\")->text << \"\\n\";\n"
                  "    vwks::Write(book, {.format = vwks::OutputFormat::Csv}, std::cout);\n"
                  "    vwks::Read(argv[0]);\n"
                  "  } catch (const vwks::Error& e) {\n"
                  "    std::cout << e.Code() << \" \" << e.what() << \"\\n\";\n"
                  "  }\n"
                  "}\n");
        const std::string build = project + "/build";
        std::vector<std::string> configureArgs = {VWKS_CMAKE_COMMAND, "-S", project, "-B", build};
        // Only the CMake way gets the prefix path. The pkg-config way must find the library
        // through PKG_CONFIG_PATH, which is set for both runs below.
        if (std::string(way.name) == "cmake") configureArgs.push_back("-DCMAKE_PREFIX_PATH=" + prefix);
#if defined(__SANITIZE_ADDRESS__)
        configureArgs.push_back("-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined");
        configureArgs.push_back("-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined");
#endif
        ProgramResult configure = RunProgram(configureArgs, {"PKG_CONFIG_PATH=" + prefix + "/lib/pkgconfig"});
        ASSERT_EQ(configure.exitCode, 0) << configure.out << configure.err;
        ProgramResult compiled = RunProgram({VWKS_CMAKE_COMMAND, "--build", build});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
        // The installed library loads the filter installed beside it.
        ProgramResult ran =
            RunProgram({build + "/outside_reader", std::string(VWKS_SOURCE_DIR) + "/examples/sample-v1.wks"});
        EXPECT_EQ(ran.exitCode, 0) << ran.err;
        // The text up to the first newline is A1, printed before the CSV.
        EXPECT_EQ(ran.out.substr(0, ran.out.find('\n')), "Office supplies, first quarter");
        EXPECT_NE(ran.out.find("Paper,"), std::string::npos) << ran.out;
        // The error's code, printed before its message, is 4, the same number vwks identify exits
        // with for a file that is no worksheet.
        EXPECT_NE(ran.out.find("4 not a worksheet of either version"), std::string::npos) << ran.out;
    }
}

TEST(Install, InstallsTheManualPageTheBashCompletionAndTheDocumentsTheHelpNames) {
    ScratchDir dir;
    const std::string prefix = dir / "prefix";
    ProgramResult install = RunProgram({VWKS_CMAKE_COMMAND, "--install", VWKS_BINARY_DIR, "--prefix", prefix});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    // The manual page is the command's help: every subcommand has its section.
    const std::string page = ReadFile(prefix + "/share/man/man1/vwks.1");
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find(".TH VWKS \"1\""), std::string::npos);
    for (const char* section : {"COMMAND: CONVERT", "COMMAND: IDENTIFY", "COMMAND: RANGES", "COMMAND: DUMP",
                                "EXIT STATUS"}) {
        EXPECT_NE(page.find(".SH \"" + std::string(section) + "\""), std::string::npos) << section;
    }
    // Manual page source writes a literal hyphen as \-, and each backslash is doubled again for
    // C++, so this looks for --skip-existing as the page spells it.
    EXPECT_NE(page.find("\\-\\-skip\\-existing"), std::string::npos);
    // Formatting the page is checked only where man is installed. MANWIDTH fixes the line width
    // whatever the terminal, and the empty error output means the formatter had no complaint about
    // the markup.
    if (Exists("/usr/bin/man")) {
        ProgramResult shown = RunProgram({"/usr/bin/man", "-l", prefix + "/share/man/man1/vwks.1"}, {"MANWIDTH=100"});
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_EQ(shown.err, "");
        EXPECT_NE(shown.out.find("--recursive"), std::string::npos);
    }
    for (const char* doc : {"exit-codes.md", "manifest.md", "identify.md"}) {
        EXPECT_TRUE(Exists(prefix + "/share/doc/vwks/" + doc)) << doc;
    }

    // The completion offers the subcommands, then each one's options and values.
    const std::string completion = prefix + "/share/bash-completion/completions/vwks";
    ASSERT_TRUE(Exists(completion));
    const std::string framework = "/usr/share/bash-completion/bash_completion";
    // Skipping leaves the test at this point, so the checks on the manual page and documents have
    // already run and only the completion cases are left out.
    if (!Exists(framework)) GTEST_SKIP() << "bash-completion is not installed";
    struct Case {
        std::string line;  // the words typed, the last one being completed
        std::vector<std::string> offered;
    };
    // The offers are listed in sorted order because the script pipes the reply through sort. The
    // prefix --ma has to bring up both --manifest and --max-output, while --to c completes a value
    // and not an option.
    const std::vector<Case> cases = {
        {"vwks i", {"identify"}},
        {"vwks convert --ma", {"--manifest", "--max-output"}},
        {"vwks convert --to c", {"csv"}},
        {"vwks identify --js", {"--json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Sets by hand the variables bash would fill in when Tab is pressed, then calls the
        // completion function directly. For "vwks convert --ma" COMP_WORDS has three words, so
        // COMP_CWORD is 2, and COMP_POINT puts the cursor at the end of the line. The line stands
        // in single quotes in the script, so a case must not contain one.
        const std::string script = "source " + framework + "; source " + completion +
                                   "; COMP_LINE='" + c.line + "'; read -ra COMP_WORDS <<< \"$COMP_LINE\"; "
                                   "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_POINT=${#COMP_LINE}; _vwks; "
                                   "printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
        ProgramResult r = RunProgram({"/bin/bash", "-c", script});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::string expected;
        for (const std::string& o : c.offered) expected += o + "\n";
        // The whole output is compared, so an extra offer fails as well as a lacking one. An empty
        // reply would still print one newline, which a case with nothing offered would have to
        // allow for.
        EXPECT_EQ(r.out, expected);
    }
}

}  // namespace
}  // namespace vwks::test
