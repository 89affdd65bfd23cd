// Headless Chromium for page tests, driven over the DevTools protocol on a
// pipe (no network port): open a page, evaluate an expression, take a
// screenshot. The browser is found on PATH (or $VWKS_CHROMIUM); tests skip
// when there is none.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vwks::test {

// Runs one Chromium child process and exchanges JSON messages with it over two pipes, each message
// ended by a zero byte. Start forks the browser and confirms that it answers; Open comes next,
// since it attaches to a page and stores the session that Evaluate and Screenshot send along.
// Requests go through Call, which writes one and reads with Next until the reply with its id
// arrives, keeping other messages in events_ for WaitForEvent. Calls block and share one buffer
// and id counter, so an object serves one thread at a time.
class Browser {
public:
    using Json = nlohmann::json;

    // The browser's path, or empty when none is installed.
    static std::string Find() {
        // A set, non-empty variable decides alone: if it names nothing executable, the result is
        // empty and PATH is not searched.
        if (const char* env = std::getenv("VWKS_CHROMIUM"); env != nullptr && *env != '\0')
            return access(env, X_OK) == 0 ? env : "";
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        // The last entry has no colon after it, so end becomes the size and start steps past it.
        // For "a:b" the starts are 0, 2 and 4, and 4 ends the loop.
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            for (const char* name : {"chromium", "chromium-browser"}) {
                std::string candidate = dirs.substr(start, end - start) + "/" + name;
                if (access(candidate.c_str(), X_OK) == 0) return candidate;
            }
            start = end + 1;
        }
        return "";
    }

    explicit Browser(std::string path) : path_(std::move(path)) {}
    ~Browser() { Stop(); }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Starts the browser with a fresh profile; false when it did not come up.
    bool Start(const std::string& profileDir) {
        int toBrowser[2], fromBrowser[2];
        if (pipe(toBrowser) != 0 || pipe(fromBrowser) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            // A process group of its own, numbered like the child, lets Stop kill the browser's
            // helper processes along with it.
            setpgid(0, 0);
            // The protocol pipe: the browser reads commands on 3, answers on 4.
            dup2(toBrowser[0], 3);
            dup2(fromBrowser[1], 4);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            // A copy of the parent's write end left open here would keep the browser from seeing
            // end of file when the tests go away.
            for (int fd = 5; fd < 1024; ++fd) close(fd);
            std::vector<std::string> args = {path_,
                                             "--headless",
                                             "--disable-gpu",
                                             "--disable-quic",
                                             "--no-first-run",
                                             "--disable-background-networking",
                                             "--disable-component-update",
                                             "--disable-sync",
                                             "--hide-scrollbars",
                                             "--remote-debugging-pipe",
                                             "--user-data-dir=" + profileDir,
                                             "about:blank"};
            // The sandbox cannot start as root; users are not root.
            if (geteuid() == 0) args.push_back("--no-sandbox");
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails; _exit skips the test program's exit handlers and
            // buffered output, which the fork copied.
            _exit(127);
        }
        // With the parent's copies of the child's ends closed, a browser that dies shows up in
        // Next as end of file instead of a 60-second wait.
        close(toBrowser[0]);
        close(fromBrowser[1]);
        if (pid_ < 0) return false;
        write_ = toBrowser[1];
        read_ = fromBrowser[0];
        // Writing to a browser that has gone then fails in Call rather than ending the whole test
        // program by signal.
        signal(SIGPIPE, SIG_IGN);
        // fork succeeds even when execv later fails, so only an answer proves that the browser
        // runs.
        auto version = Call("Browser.getVersion", Json::object());
        return version.has_value();
    }

    // Opens url in a new page and waits for its load event.
    bool Open(const std::string& url, int width = 1100, int height = 900) {
        auto target = Call("Target.createTarget", {{"url", "about:blank"}});
        if (!target) return false;
        auto attached = Call("Target.attachToTarget", {{"targetId", (*target)["targetId"]}, {"flatten", true}});
        if (!attached) return false;
        session_ = (*attached)["sessionId"].get<std::string>();
        if (!Call("Page.enable", Json::object(), session_)) return false;
        Call("Emulation.setDeviceMetricsOverride",
             {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}}, session_);
        // A load event kept from an earlier page would satisfy WaitForEvent at once.
        events_.clear();
        if (!Call("Page.navigate", {{"url", url}}, session_)) return false;
        if (!WaitForEvent("Page.loadEventFired")) return false;
        // The load event may have been about:blank's: wait for the page itself.
        for (int i = 0; i < 100; ++i) {
            auto state = Evaluate("document.readyState + ' ' + location.href");
            // The address must be spelled as the browser reports it: a url with a plain space
            // comes back with %20 and never matches. The sleeps add up to about five seconds.
            if (state && state->is_string() && *state == "complete " + url) return true;
            usleep(50000);
        }
        return false;
    }

    // The value of a JavaScript expression in the page (DevTools evaluation,
    // which the page's own policy does not govern).
    std::optional<Json> Evaluate(const std::string& expression) {
        auto r = Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, session_);
        // A script that throws still gets a normal reply, marked by exceptionDetails. An undefined
        // result has no value member, and operator[] then yields null rather than nullopt.
        if (!r || r->contains("exceptionDetails")) return std::nullopt;
        return (*r)["result"]["value"];
    }

    // A PNG of the whole page.
    std::string Screenshot() {
        auto r = Call("Page.captureScreenshot", {{"format", "png"}, {"captureBeyondViewport", true}}, session_);
        if (!r) return "";
        return DecodeBase64((*r)["data"].get<std::string>());
    }

    void Stop() {
        if (pid_ <= 0) return;
        // Asked first, the browser has about five seconds to shut down by itself before its whole
        // group is killed. waitpid also reaps it, so no zombie stays.
        Call("Browser.close", Json::object());
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            usleep(100000);
        }
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (write_ >= 0) close(write_);
        if (read_ >= 0) close(read_);
        write_ = read_ = -1;
    }

private:
    // Sends one command and waits for its reply; nullopt stands alike for a failed write, a
    // timeout, a closed pipe and an error reply.
    std::optional<Json> Call(const std::string& method, const Json& params, const std::string& session = "") {
        Json message = {{"id", ++id_}, {"method", method}, {"params", params}};
        if (!session.empty()) message["sessionId"] = session;
        std::string text = message.dump();
        text.push_back('\0');
        for (size_t done = 0; done < text.size();) {
            ssize_t n = write(write_, text.data() + done, text.size() - done);
            if (n <= 0) return std::nullopt;
            done += static_cast<size_t>(n);
        }
        while (true) {
            auto reply = Next();
            if (!reply) return std::nullopt;
            if (reply->contains("id") && (*reply)["id"] == id_) {
                if (reply->contains("error")) return std::nullopt;
                return (*reply)["result"];
            }
            events_.push_back(std::move(*reply));
        }
    }

    // Matched events stay in events_, so a second wait for the same method returns at once unless
    // the list is cleared in between.
    bool WaitForEvent(const std::string& method) {
        for (const Json& e : events_) {
            if (e.value("method", "") == method) return true;
        }
        while (auto next = Next()) {
            const bool match = next->value("method", "") == method;
            events_.push_back(std::move(*next));
            if (match) return true;
        }
        return false;
    }

    // The next message, within the time limit.
    std::optional<Json> Next() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (true) {
            const size_t end = buffer_.find('\0');
            if (end != std::string::npos) {
                std::string text = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                auto parsed = Json::parse(text, nullptr, false);
                if (parsed.is_discarded()) continue;
                return parsed;
            }
            // Recomputed on each pass, so a message trickling in does not extend the 60 seconds.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fd{read_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char chunk[65536];
            const ssize_t n = read(read_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // Gathers six bits per character and emits a byte once eight are there. For "UE5H", U is 20
    // and E is 4, giving 1284 in 12 bits; shifting right by 4 gives 80, 'P', and 4 bits stay for
    // the next round. Padding and line breaks are skipped, and leftover bits are dropped.
    static std::string DecodeBase64(const std::string& in) {
        std::string out;
        uint32_t value = 0;
        int bits = 0;
        for (char c : in) {
            int d;
            if (c >= 'A' && c <= 'Z') d = c - 'A';
            else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
            else if (c >= '0' && c <= '9') d = c - '0' + 52;
            else if (c == '+') d = 62;
            else if (c == '/') d = 63;
            else continue;
            value = (value << 6) | static_cast<uint32_t>(d);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out.push_back(static_cast<char>((value >> bits) & 0xFF));
            }
        }
        return out;
    }

    std::string path_;
    pid_t pid_ = -1;
    int write_ = -1, read_ = -1;
    int id_ = 0;
    std::string session_;
    std::string buffer_;
    std::vector<Json> events_;
};

}  // namespace vwks::test
