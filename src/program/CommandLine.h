#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace orvanthelix {

// What the command line asks of this start.
struct StartOptions {
    bool testCard = false;
    bool capture = false;
    bool panel = false;
    bool smokeTest = false;
    QStringList files; // positional arguments as given; only the first is opened
};

// The raw scan before anything else exists: an argument "--smoke-test"
// before the first "--" asks for the isolated profile.
bool isolatedProfileRequested(int argc, const char* const* argv);

// The program's options, descriptions and positional argument.
void addProgramOptions(QCommandLineParser& parser);

// The outcome of reading the command line: either the options to start with,
// or the exit code of an answer already written (help, version, an error).
struct CommandLineResult {
    bool start = false;
    int exitCode = 0;
    StartOptions options;
};

// Parses arguments (program name first) with a parser that addProgramOptions
// filled. Help and version go to standard output, errors in one line to
// standard error; an unknown option is named shortened, never echoed whole.
CommandLineResult readCommandLine(QCommandLineParser& parser, const QStringList& arguments);

// A name from the command line as an error message may quote it: at most
// kQuotedNameLength characters, the rest replaced by "…".
QString quotedOptionName(const QString& name);
inline constexpr int kQuotedNameLength = 64;

} // namespace orvanthelix
