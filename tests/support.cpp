// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace test {

// Builds literal test inputs, reads files and directories back, and runs a program as a child
// process while capturing what it does. Image text flows from raster through pgm into bytes that
// TempDir can write to disk. A run assembles its command line from resource limits, wrapper,
// launcher, program and arguments, then spawns it with its streams redirected into a temporary
// directory that the run owns. Collecting the result reaps the child first and reads those files
// afterwards, so the directory has to outlive the child.
std::string raster(std::initializer_list<const char*> rows) {
    std::string bytes;
    for (const char* row : rows) {
        for (const char* c = row; *c != '\0'; ++c) bytes.push_back(*c == '#' ? '\0' : '\xff');
    }
    return bytes;
}

// The raster length is not checked against the dimensions, so a test can also build a short or
// overlong file. A 4 by 3 image gets the header "P5\n4 3\n255\n" followed by whatever bytes were
// passed.
std::string pgm(int width, int height, const std::string& raster_bytes) {
    return "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + raster_bytes;
}

// The dot is in column 0 of the first row and the pair in column 2 of the next two. The blank
// column between them keeps the shapes from touching, even diagonally.
std::string dot_and_pair() {
    return pgm(4, 3, raster({"#...", "..#.", "..#."}));
}

std::vector<Glyph> glyphs(const std::vector<std::string>& texts) {
    std::vector<Glyph> glyphs;
    for (const std::string& text : texts) glyphs.push_back(Glyph::from_text(text));
    return glyphs;
}

std::vector<std::string> texts(const std::vector<Glyph>& glyphs) {
    std::vector<std::string> texts;
    for (const Glyph& glyph : glyphs) texts.push_back(glyph.text());
    return texts;
}

// A file that cannot be opened yields an empty string, not an error. Running::wait() relies on
// this when standard output was not captured and no file exists.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order, so sorting makes the result comparable with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glyphrank-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why it gets the string's own writable
    // buffer and the finished name is read from pattern afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor that may run while a test failure unwinds.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::string full = (path_ / name).string();
    // The stream is a temporary destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the path is returned.
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
}

namespace {

// posix_spawn rather than fork: forking a sanitized test process copies its huge shadow
// mappings and makes every run slow.
class SpawnActions {
  public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    // The mode 0600 matters only when flags include O_CREAT.
    void open(int fd, const std::string& path, int flags) {
        posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0600);
    }
    void close(int fd) { posix_spawn_file_actions_addclose(&actions_, fd); }
    void dup(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }
    void chdir(const std::string& path) {
        posix_spawn_file_actions_addchdir_np(&actions_, path.c_str());
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// Starts the child with the default actions for the signals of a failed write.
class SpawnAttributes {
  public:
    // Ignored signals stay ignored across exec, so a test process that ignores SIGPIPE would
    // otherwise pass that on. The signal set has an effect only together with the
    // POSIX_SPAWN_SETSIGDEF flag.
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_;
};

// A pipe, both ends closed when it goes and neither inherited unless duplicated.
class Pipe {
  public:
    Pipe() {
        if (pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        for (const int end : ends_) {
            if (end >= 0) ::close(end);
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // Marks the end as -1 so that the destructor does not close the same number again, which might
    // by then belong to another file.
    void close_reader() {
        ::close(ends_[0]);
        ends_[0] = -1;
    }
    int writer() const { return ends_[1]; }

  private:
    int ends_[2] = {-1, -1};
};

// The words of GLYPHRANK_TEST_WRAPPER, a command that every run goes through (valgrind, say).
std::vector<std::string> wrapper() {
    std::vector<std::string> words;
    const char* text = std::getenv("GLYPHRANK_TEST_WRAPPER");
    std::istringstream in(text != nullptr ? text : "");
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

std::vector<std::string> as_unprivileged_user() {
    // An empty result can still be used as a launcher, since it adds no words to the command.
    if (geteuid() != 0) return {};
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

bool memory_caps_apply() {
#ifdef GLYPHRANK_SANITIZED  // the sanitizers reserve far more address space than any cap
    return false;
#else
    return wrapper().empty();  // so does valgrind
#endif
}

// Builds the command as prlimit and its caps, wrapper, launcher, program, arguments, leaving out
// the parts that are not needed. If anything here throws, the destructor does not run, but
// streams_ is already built and still removes its directory.
Running::Running(const std::vector<std::string>& args, const RunOptions& options)
    : out_path_((streams_.path() / "out").string()), err_path_((streams_.path() / "err").string()) {
    std::vector<std::string> words = wrapper();
    std::vector<std::string> caps;
    if (options.memory_cap_mb > 0 && memory_caps_apply()) {
        // Shifting by 20 turns mebibytes into the bytes prlimit expects: 512 becomes 536870912.
        caps.push_back("--as=" + std::to_string(options.memory_cap_mb << 20));
    }
    if (options.file_size_cap > 0) {
        caps.push_back("--fsize=" + std::to_string(options.file_size_cap));
    }
    if (!caps.empty()) {
        // prlimit replaces the wrapper: the caps would count the wrapper's own memory.
        if (options.memory_cap_mb > 0 && memory_caps_apply()) words.clear();
        words.insert(words.begin(), "/usr/bin/prlimit");
        words.insert(words.begin() + 1, caps.begin(), caps.end());
        // The "--" ends prlimit's own options, so what follows is taken as the command. With only
        // the default file cap the line starts "/usr/bin/prlimit --fsize=16777216 --".
        words.insert(words.begin() + 1 + static_cast<std::ptrdiff_t>(caps.size()), "--");
    }
    words.insert(words.end(), options.launcher.begin(), options.launcher.end());
    words.push_back(options.program.empty() ? GLYPHRANK_BINARY : options.program);
    words.insert(words.end(), args.begin(), args.end());
    // The pointers refer into the strings of words, so words must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    SpawnActions actions;
    // Declared outside the switch because the write end must still be open in this process when
    // the child is spawned.
    std::optional<Pipe> broken;
    actions.open(STDIN_FILENO, options.stdin_path.empty() ? "/dev/null" : options.stdin_path,
                 O_RDONLY);
    actions.open(STDERR_FILENO, err_path_, O_WRONLY | O_CREAT | O_TRUNC);
    switch (options.stdout_mode) {
        case Stdout::Capture:
            actions.open(STDOUT_FILENO, out_path_, O_WRONLY | O_CREAT | O_TRUNC);
            break;
        case Stdout::DevFull:
            actions.open(STDOUT_FILENO, "/dev/full", O_WRONLY);
            break;
        case Stdout::Closed:
            actions.close(STDOUT_FILENO);
            break;
        case Stdout::BrokenPipe:
            broken.emplace();
            // Closing the only read end before the spawn makes the child's first write to standard
            // output raise SIGPIPE.
            broken->close_reader();
            // The duplicate does not inherit close-on-exec, so the child keeps it as standard
            // output while the original write end closes at exec.
            actions.dup(broken->writer(), STDOUT_FILENO);
            break;
    }
    // File actions run in the order they were added, so changing directory last lets a relative
    // stdin_path resolve against the test's directory, not cwd.
    if (!options.cwd.empty()) actions.chdir(options.cwd);

    // The requested entries come first so that a lookup taking the first match finds them ahead of
    // an inherited variable of the same name.
    std::vector<std::string> environment = options.environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.push_back(*variable);
    }
    // Pointers are collected only once the list is complete, because a growing vector may move its
    // strings and leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    SpawnAttributes attributes;
    if (posix_spawnp(&pid_, argv[0], actions.get(), attributes.get(), argv.data(), envp.data()) !=
        0) {
        throw std::runtime_error("posix_spawn failed");
    }
}

Running::~Running() {
    // The check is essential: kill with pid 0 would signal the test's whole process group. Reaping
    // after the kill leaves no zombie and ensures the child has ended before streams_ deletes its
    // files.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Blocks until the child ends and may be called once per run. The files are read only after that,
// when the child can write no more.
RunResult Running::wait() {
    int wait_status = 0;
    if (waitpid(pid_, &wait_status, 0) != pid_) throw std::runtime_error("waitpid failed");
    // Once reaped, the pid may be reused by another process, so it is cleared to keep the
    // destructor from killing a stranger.
    pid_ = 0;
    RunResult result;
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    // Follows the shell convention: a child killed by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(wait_status)) result.status = 128 + WTERMSIG(wait_status);
    result.out = read_file(out_path_);
    result.err = read_file(err_path_);
    return result;
}

bool Running::running() {
    if (pid_ <= 0) return false;
    siginfo_t info{};
    // Looks without reaping: wait() still collects the status.
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return false;
    }
    // With WNOHANG, waitid also succeeds when the child has not ended, and then si_pid stays 0.
    return info.si_pid == 0;
}

RunResult run_glyphrank(const std::vector<std::string>& args, const RunOptions& options) {
    // The temporary Running lives until the end of the full expression, so its output files still
    // exist while wait() reads them.
    return Running(args, options).wait();
}

std::vector<int> closed_descriptors(int last) {
    std::vector<int> closed;
    for (int fd = 3; fd <= last; ++fd) {
        // F_GETFD only queries the descriptor, and EBADF is the error for one that is not open. If
        // 3 and 4 are held and last is 5, the result is just 5.
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) closed.push_back(fd);
    }
    return closed;
}

std::vector<pid_t> processes_with(const std::vector<std::string>& variables) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process directories in /proc have purely numeric names; the other entries are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that has gone or may not be read yields an empty environment, so it matches
        // only when variables is empty.
        const std::string environment = read_file((entry.path() / "environ").string());
        std::vector<std::string> present;
        // Entries are separated by NUL bytes. In "A=1\0B=2\0" the first ends at 3, the second
        // starts at 4, and the loop stops at 8, the size. A last entry without a NUL is taken
        // whole.
        for (std::size_t at = 0; at < environment.size();) {
            const std::size_t end = environment.find('\0', at);
            present.push_back(environment.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        // Whole entries are compared, so "A=1" does not match a process holding "A=10".
        const bool all = std::all_of(variables.begin(), variables.end(), [&](const auto& v) {
            return std::find(present.begin(), present.end(), v) != present.end();
        });
        if (all) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

}  // namespace test
