/*
 * Plays a range of seeds as offline battles in forked processes and folds the results into one
 * report. RunLab checks the arguments and loads the content before it forks; each child runs Work,
 * which writes one text line per seed into its own pipe, while the parent polls the pipes and
 * gathers documents and failed seeds. The two sides meet in each worker's pending set: a seed
 * leaves it when its line arrives, and what is left once the pipes are closed counts as failed.
 * The progress bar goes to stderr, so stdout carries the report alone.
 */
#include "Lab.h"

#include "LabCharts.h"
#include "flow/BattleContent.h"
#include "flow/HeadlessBattle.h"
#include "foundation/EnumNames.h"
#include "foundation/HeroType.h"
#include "lab/LabStats.h"
#include "platform/base/Log.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kestrel {

namespace {

// "A..B" with 1 <= A <= B.
bool ParseSeeds(const std::string& text, std::uint64_t& from, std::uint64_t& to) {
    // For "5..20" dots is 1, so A is "5" and B starts at index 3. "..20" has dots at 0 and "5.."
    // has dots + 2 equal to the size; both lack a side and are refused.
    const auto dots = text.find("..");
    if (dots == std::string::npos || dots == 0 || dots + 2 >= text.size()) return false;
    try {
        // stoull stops at the first character that is no digit, so `used` is compared with the
        // full length: "5x..9" would otherwise pass as 5.
        std::size_t used = 0;
        from = std::stoull(text.substr(0, dots), &used);
        if (used != dots) return false;
        const std::string rest = text.substr(dots + 2);
        to = std::stoull(rest, &used);
        if (used != rest.size()) return false;
    } catch (const std::exception&) {
        // stoull throws when it finds no number and when the number does not fit 64 bits; to the
        // caller both are simply bad input.
        return false;
    }
    return from >= 1 && from <= to;
}

// A pipe may take fewer bytes than offered, and a document can be larger than the pipe holds, so
// writing goes on from `done` until all is out.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// One worker: the battles of `seeds`, each reported as a line: "ok DOCUMENT" or "failed SEED".
[[noreturn]] void Work(int fd, const std::vector<std::uint64_t>& seeds,
                       std::shared_ptr<const BattleContent> content, BattleOptions options) {
    for (std::uint64_t seed : seeds) {
        options.seed = seed;
        std::string line;
        try {
            HeadlessBattle::Outcome outcome = HeadlessBattle::RunOffline(content, options);
            // dump() without an indent stays on one line and escapes line breaks inside strings,
            // so the '\n' added below can only mean the end of a message.
            line = outcome.status == HeadlessBattle::kOk ? "ok " + outcome.document.dump()
                                                         : "failed " + std::to_string(seed);
        } catch (const std::exception&) {
            line = "failed " + std::to_string(seed);
        }
        // _exit leaves out the exit handlers and stream flushing that this process only has as a
        // copy of the parent's.
        if (!WriteAll(fd, line + "\n")) ::_exit(3);
    }
    ::close(fd);
    ::_exit(0);
}

class Progress {
public:
    explicit Progress(std::size_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}
    void Show(std::size_t done) {
        if (!shown_) return;
        const int width = 40;
        // 30 of 120 battles give 0.25 * 40 = 10 filled cells and 30 dots; a total of 0 shows a
        // full bar instead of dividing by zero.
        const int filled = total_ ? int(double(done) / double(total_) * width) : width;
        std::fprintf(stderr, "\rlab [%s%s] %zu/%zu battles", std::string(filled, '#').c_str(),
                     std::string(width - filled, '.').c_str(), done, total_);
        std::fflush(stderr);
    }
    void End() {
        if (shown_) std::fprintf(stderr, "\n");
    }

private:
    std::size_t total_;
    bool shown_;
};

}  // namespace

int RunLab(const std::filesystem::path& contentDir, const LabArguments& args) {
    std::uint64_t from = 1, to = 0;
    if (!args.seeds.empty()) {
        if (!ParseSeeds(args.seeds, from, to)) {
            std::cerr << "--seeds wants A..B with 1 <= A <= B, got \"" << args.seeds << "\"\n";
            return 105;
        }
        if (args.battles > 0) {
            // "10..19" holds 19 - 10 + 1 = 10 seeds, so 11 battles are refused, while 4 battles
            // shorten the range to 10..13.
            if (std::uint64_t(args.battles) > to - from + 1) {
                std::cerr << "--battles " << args.battles << " is more than the " << (to - from + 1)
                          << " seeds of " << args.seeds << "\n";
                return 105;
            }
            to = from + std::uint64_t(args.battles) - 1;
        }
    } else if (args.battles > 0) {
        to = std::uint64_t(args.battles);
    } else {
        std::cerr << "lab wants --battles N or --seeds A..B\n";
        return 105;
    }
    BattleOptions options;
    options.bots = args.bots;
    if (!args.hero.empty()) {
        auto hero = TryParse<HeroType>(args.hero);
        if (!hero || *hero == HeroType::None) {
            std::cerr << "unknown hero \"" << args.hero << "\"\n";
            return 105;
        }
        options.hero = *hero;
    }
    // Switched off before the fork, so the children start with the log off as well.
    Log::SetEnabled(false);
    std::shared_ptr<const BattleContent> content;
    try {
        content = BattleContent::Load(contentDir);
    } catch (const std::exception& e) {
        std::cerr << "content: " << e.what() << "\n";
        return 1;
    }

    std::vector<std::uint64_t> seeds;
    for (std::uint64_t s = from; s <= to; ++s) seeds.push_back(s);
    // hardware_concurrency may return 0 when the count is unknown. The next line caps the workers
    // at one per seed, so none starts without work.
    int jobs = args.jobs > 0 ? args.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    jobs = std::min<int>(jobs, int(seeds.size()));

    // Worker processes, each with its share of the seeds (every jobs-th one), so no battle's
    // state is shared and the documents are the same whatever the count.
    struct Worker {
        pid_t pid = -1;
        // The read end of the pipe; -1 once it is closed, which keeps it out of the next poll.
        int fd = -1;
        // Bytes received that do not make a whole line yet.
        std::string buffer;
        std::set<std::uint64_t> pending;
    };
    std::vector<Worker> workers(static_cast<std::size_t>(jobs));
    // Emptied before the fork, so no child gets a copy of output still waiting to be written.
    std::cout.flush();
    std::cerr.flush();
    for (int j = 0; j < jobs; ++j) {
        std::vector<std::uint64_t> mine;
        // With seeds 1..10 and 3 jobs, worker 0 gets 1, 4, 7, 10, worker 1 gets 2, 5, 8 and worker
        // 2 gets 3, 6, 9.
        for (std::size_t i = std::size_t(j); i < seeds.size(); i += std::size_t(jobs))
            mine.push_back(seeds[i]);
        int fds[2];
        if (::pipe(fds) != 0) {
            std::cerr << "lab: cannot make a pipe for a worker\n";
            return 1;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::cerr << "lab: cannot start a worker\n";
            return 1;
        }
        if (pid == 0) {
            ::close(fds[0]);
            // The child inherits the read ends of earlier pipes. Kept open, they would hide the
            // parent's end from those workers, whose writes fail only when no reader is left.
            for (int k = 0; k < j; ++k) ::close(workers[std::size_t(k)].fd);
            Work(fds[1], mine, content, options);
        }
        ::close(fds[1]);
        // With the parent's write end closed, the child is the only writer, so its exit shows up
        // as the end of the stream.
        workers[std::size_t(j)].pid = pid;
        workers[std::size_t(j)].fd = fds[0];
        workers[std::size_t(j)].pending.insert(mine.begin(), mine.end());
    }

    std::vector<nlohmann::json> documents;
    std::vector<std::uint64_t> failed;
    Progress progress(seeds.size());
    progress.Show(0);
    auto take = [&](Worker& w, const std::string& line) {
        if (line.rfind("ok ", 0) == 0) {
            nlohmann::json doc = nlohmann::json::parse(line.substr(3), nullptr, false);
            // Parsing reports bad JSON as a discarded value instead of throwing. Such a line is
            // dropped, its seed stays pending and so ends up among the failed.
            if (doc.is_discarded() || !doc.contains("seed")) return;
            w.pending.erase(doc["seed"].get<std::uint64_t>());
            documents.push_back(std::move(doc));
        } else if (line.rfind("failed ", 0) == 0) {
            const std::uint64_t seed = std::stoull(line.substr(7));
            w.pending.erase(seed);
            failed.push_back(seed);
        }
    };
    for (;;) {
        std::vector<pollfd> polls;
        std::vector<Worker*> open;
        for (Worker& w : workers) {
            if (w.fd < 0) continue;
            polls.push_back({w.fd, POLLIN, 0});
            open.push_back(&w);
        }
        if (polls.empty()) break;
        if (::poll(polls.data(), polls.size(), -1) < 0) continue;
        for (std::size_t i = 0; i < polls.size(); ++i) {
            // POLLHUP can arrive while data is still in the pipe, so it only leads to a read; the
            // worker is closed when read returns 0 or an error.
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = *open[i];
            char chunk[65536];
            const ssize_t n = ::read(w.fd, chunk, sizeof chunk);
            if (n <= 0) {
                ::close(w.fd);
                w.fd = -1;
                continue;
            }
            w.buffer.append(chunk, std::size_t(n));
            // A chunk may hold several lines or stop inside one: "failed 3\nfai" gives one line
            // and leaves "fai" for the next read to complete.
            for (std::size_t nl; (nl = w.buffer.find('\n')) != std::string::npos;) {
                take(w, w.buffer.substr(0, nl));
                w.buffer.erase(0, nl + 1);
            }
        }
        progress.Show(documents.size() + failed.size());
    }
    progress.End();
    for (Worker& w : workers) {
        int status = 0;
        ::waitpid(w.pid, &status, 0);
        // A worker that died took its remaining battles with it: they count as failed.
        failed.insert(failed.end(), w.pending.begin(), w.pending.end());
    }

    // The documents are moved away here, so the code below may count only on `failed`.
    nlohmann::json report = LabStats::Report(std::move(documents), failed);
    if (!args.out.empty()) {
        try {
            const std::filesystem::path folder(args.out);
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "report.json") << report.dump(2) << "\n";
            const std::vector<std::string> charts = WriteLabCharts(report, folder);
            std::ofstream md(folder / "report.md");
            md << LabStats::Markdown(report, args.command, charts);
            if (!md) throw std::runtime_error("cannot write " + (folder / "report.md").string());
        } catch (const std::exception& e) {
            // The report still goes to stdout, so an output folder that fails does not cost the
            // battles already played.
            std::cout << report.dump() << "\n";
            std::cerr << "lab: " << e.what() << "\n";
            return 8;
        }
    }
    std::cout << report.dump() << "\n";
    if (!failed.empty()) {
        std::cerr << "lab: " << failed.size() << " of " << seeds.size() << " battles did not end\n";
        return 7;
    }
    return 0;
}

}  // namespace kestrel
