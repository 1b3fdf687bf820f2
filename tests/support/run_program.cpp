/*
 * Runs a program, often this test binary again, as a child in a given folder with a headless
 * environment and a time limit. The child's stdout and stderr go to files in that folder. The
 * parent polls until the child ends and kills it past the deadline; ProgramEnding puts the outcome
 * into words. Child jobs are functions registered by name: RunChildJob names one in an environment
 * variable, notes the current test, reruns this binary and copies the child's start-tick lines
 * into this process's output.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "support/start_tick.h"

extern char** environ;

namespace {

// name=value entries of this process with the changes applied, new names at the end.
std::vector<std::string> ChildEnvironment(const ProgramEnvironment& changes)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    // Each change rewrites every entry with its "name=" prefix, so later changes win: the caller's
    // entries, appended after the headless defaults, override them. Matching through the '=' keeps
    // PATH from hitting PATHX.
    for (const auto& [name, value] : changes) {
        const std::string prefix = name + "=";
        bool replaced = false;
        for (std::string& entry : entries) {
            if (entry.compare(0, prefix.size(), prefix) == 0) {
                entry = prefix + value;
                replaced = true;
            }
        }
        if (!replaced)
            entries.push_back(prefix + value);
    }
    return entries;
}

// The pointers point into texts, which must stay alive and unchanged until execve; the trailing
// null ends the list.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& args, const ProgramEnvironment& environment,
                         const std::string& folder, std::chrono::milliseconds timeLimit)
{
    ProgramResult result;
    result.timeLimit = timeLimit;
    if (args.empty())
        return result;
    // Everything the child needs is made before the fork: the parent has threads (the GL driver's, the
    // sound library's), and the child may only make calls that take no lock until it execs.
    ProgramEnvironment headless = {
        {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}};
    headless.insert(headless.end(), environment.begin(), environment.end());
    std::vector<std::string> environmentTexts = ChildEnvironment(headless);
    std::vector<std::string> argumentTexts = args;
    std::vector<char*> environmentPointers = Pointers(environmentTexts);
    std::vector<char*> argumentPointers = Pointers(argumentTexts);

    const pid_t child = fork();
    if (child == 0) {
        // Exit 126 means the child could not enter the folder or open its output files; 127 means
        // execve failed.
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        execve(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
        _exit(127);
    }
    if (child < 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    int status = 0;
    pid_t ended = 0;
    // Polls every 5 ms; past the deadline the child is killed and then reaped, and only timedOut
    // is set.
    while ((ended = waitpid(child, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            result.timedOut = true;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A waitpid error leaves exited false and endSignal 0, which ProgramEnding reports as "could
    // not be started".
    if (ended == child && WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (ended == child && WIFSIGNALED(status)) {
        result.endSignal = WTERMSIG(status);
    }
    return result;
}

std::string ProgramEnding(const ProgramResult& result)
{
    if (result.exited)
        return "exited with code " + std::to_string(result.exitCode);
    if (result.timedOut) {
        // The limit is truncated to whole seconds: 1500 ms reads as 1 s.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(result.timeLimit).count();
        return "did not end within its time limit of " + std::to_string(seconds) + " s and was killed";
    }
    if (result.endSignal != 0)
        return "was killed by signal " + std::to_string(result.endSignal);
    return "could not be started";
}

std::string ThisTestProgram()
{
    char path[4096];
    // One byte is kept back and the returned length is used, since readlink writes no terminating
    // null; on failure the link path itself is returned.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string("/proc/self/exe");
}

namespace {

using ChildJobs = std::map<std::string, int (*)()>;

// Filled by static initialisers of any file: made on first use.
ChildJobs& Jobs()
{
    static ChildJobs jobs;
    return jobs;
}

}  // namespace

// Returns true so that it can initialise a static variable; a second job of the same name replaces
// the first.
bool RegisterChildJob(const char* job, int (*run)())
{
    Jobs()[job] = run;
    return true;
}

const char* AskedChildJob()
{
    return std::getenv(kChildJobVariable);
}

int RunAskedChildJob()
{
    const char* asked = AskedChildJob();
    const auto job = asked ? Jobs().find(asked) : Jobs().end();
    // Returns 125 when no job is asked for or the name is not registered.
    return job == Jobs().end() ? 125 : job->second();
}

namespace {

// The child's lines that name where its test clock started, printed in this process's output, where
// the test's result shows them: the tick replays a play that failed.
void PrintStartTicks(const std::string& folder)
{
    std::ifstream output(folder + "/stdout.txt");
    std::string line;
    while (std::getline(output, line)) {
        // rfind from position 0 matches the prefix only at the start of a line.
        if (line.rfind(test_support::kStartTickLinePrefix, 0) == 0)
            std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

void NoteTestWithAChild()
{
    const char* file = std::getenv(kChildJobTestsVariable);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!file || !*file || !test)
        return;
    // Appends "suite.name" as one line to the file the variable names; nothing is written when the
    // variable is unset or empty, or outside a test.
    std::ofstream(file, std::ios::app) << test->test_suite_name() << "." << test->name() << "\n";
}

ProgramResult RunChildJob(const char* job, const std::string& folder, const ProgramEnvironment& environment,
                          std::chrono::milliseconds timeLimit)
{
    ProgramEnvironment withJob = environment;
    withJob.emplace_back(kChildJobVariable, job);
    NoteTestWithAChild();
    // The start ticks are printed after the child ends, whatever its outcome, because they are
    // read from its stdout.txt.
    const ProgramResult result = RunProgram({ThisTestProgram()}, withJob, folder, timeLimit);
    PrintStartTicks(folder);
    return result;
}
