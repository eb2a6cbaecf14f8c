// knot --notify: the notifier of the session (run in the window module, without a window).
// Between notifications it sleeps until the next one is due, a file it reads changes (inotify)
// or the wall clock is set (a timerfd cancelled on clock changes, which a resume also makes),
// and at most a minute, after which the clock and the files are looked at again.
#include "cli/NotifyCommand.h"

#include "cli/CommandLineBuild.h"
#include "cli/PrintCommand.h"
#include "core/EventRecord.h"
#include "core/Occurrences.h"
#include "core/Settings.h"
#include "core/Wording.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/windowing/DesktopNotifications.h"
#include "platform/windowing/RunningInstance.h"
#include "storage/EventsFiles.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace knot {
namespace {

constexpr const char* NothingTodayText = "Nothing To Remember Today!";
constexpr const char* MissedSuffix = " (missed while the computer was asleep)";
// The icon of the installed program's desktop entry.
constexpr const char* NotificationIcon = "org.fernware.knot";
// The longest sleep: the clock and the files are looked at again at least this often.
constexpr int LongestSleepMilliseconds = 60 * 1000;
// "Later" gives the same reminder again after this long.
constexpr int LaterSeconds = 10 * 60;
// A reminder given up to this long after its appointment's time is given as usual: the wake-up
// may come a little late.
constexpr int LateGraceSeconds = 60;
// The wall clock ran on this much more than the process's own clock between two looks: the
// machine slept (or the clock was set forward).
constexpr std::int64_t ClockJumpMilliseconds = 90 * 1000;
// Files that change come in bursts (a write, then a rename): one look after the burst.
constexpr int FileSettleMilliseconds = 300;
constexpr int SecondsPerDay = 24 * 3600;

int SecondOfDay(const platform::LocalTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }
bool SameDay(const platform::LocalTime& a, const platform::LocalTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

std::int64_t ClockMilliseconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What of a file tells that it changed: replaced (inode), written (size, times) or gone.
struct FileSignature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0, changed = 0;
    friend bool operator==(const FileSignature&, const FileSignature&) = default;
};

FileSignature SignatureOf(const std::string& path) {
    FileSignature s;
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// The program's own file, to start its window from.
std::string OwnExecutable() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    // A program replaced by an upgrade while it runs: its new file has the old name.
    constexpr std::string_view Deleted = " (deleted)";
    if (path.size() > Deleted.size() && path.ends_with(Deleted)) path.resize(path.size() - Deleted.size());
    return path;
}

// The notifier's running copy is one per user and display, beside the window's own.
std::string NotifierInstanceName() { return platform::RunningInstance::NameForDisplay("knot-notify"); }

class Notifier {
public:
    explicit Notifier(std::ostream& err) : err_(err) {}
    ~Notifier() {
        clockNotifier_.reset();
        if (clockFd_ >= 0) ::close(clockFd_);
    }
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    int Run(platform::RunningInstance& instance) {
        std::string error;
        if (!platform::DesktopNotifications::SessionBusAvailable(error)) {
            err_ << "knot: " << error << "\n";
            return 1;
        }
        executable_ = OwnExecutable();
        notifications_.OnAction([this](std::uint32_t id, const std::string& key) { Chosen(id, key); });
        notifications_.OnServiceAppeared([this] { Reconnect(); });
        instance.Listen([this] { Again(); });
        WatchClockChanges();
        QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &context_, [this] { FilesMoved(); });
        QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &context_, [this] { FilesMoved(); });
        settle_.setSingleShot(true);
        QObject::connect(&settle_, &QTimer::timeout, &context_, [this] { Look(); });
        wake_.setSingleShot(true);
        QObject::connect(&wake_, &QTimer::timeout, &context_, [this] { Look(); });
        Reconnect();
        Look();
        return QCoreApplication::exec();
    }

private:
    // A reminder of today: its appointment's time, when it is given, and its line.
    struct Reminder {
        int dueSecond = 0;
        int remindSecond = 0;
        std::string text;
    };
    // A notification waiting for the service; withLater offers "Later".
    struct Outgoing {
        std::string text;
        bool withLater = false;
    };

    // The service came (back): what waited for it goes out.
    void Reconnect() {
        lastConnectTry_ = ClockMilliseconds(CLOCK_MONOTONIC);
        if (!notifications_.Connected()) {
            std::string error;
            if (!notifications_.Connect(error)) {
                if (!missingSaid_) err_ << "knot: " << error << "; waiting for one\n";
                missingSaid_ = true;
                return;
            }
            missingSaid_ = false;
        }
        std::vector<Outgoing> waiting;
        waiting.swap(outgoing_);
        for (const Outgoing& o : waiting) Send(o.text, o.withLater);
    }

    void Send(const std::string& text, bool withLater) {
        if (!notifications_.Connected()) {
            outgoing_.push_back({text, withLater});
            return;
        }
        std::vector<platform::DesktopNotifications::Action> actions{{"default", "Open Knot"}};
        if (withLater) actions.push_back({"later", "Later"});
        std::string error;
        const std::uint32_t id = notifications_.Send("knot", NotificationIcon, NotificationSummary, text, error, actions);
        if (id == 0) {
            // The service went away: said once, and the notification waits for the next one.
            if (!missingSaid_) err_ << "knot: " << error << "; waiting for the notification service\n";
            missingSaid_ = true;
            outgoing_.push_back({text, withLater});
            return;
        }
        if (!notifications_.OffersActions()) return;
        shown_[id] = {text, withLater};
        // Only the last notifications can still be chosen.
        while (shown_.size() > 64) shown_.erase(shown_.begin());
    }

    void Chosen(std::uint32_t id, const std::string& key) {
        const auto it = shown_.find(id);
        if (it == shown_.end()) return;
        if (key == "later") {
            later_.push_back({static_cast<std::int64_t>(std::time(nullptr)) + LaterSeconds, it->second.text});
            Arm();
        } else if (key == "default" && !executable_.empty()) {
            // A plain start: it opens the window, or brings the running one to the front.
            QProcess::startDetached(QString::fromStdString(executable_), {});
        }
    }

    // A later start of --notify: the day's list once more.
    void Again() {
        platform::HeldClock clock;
        Build(false);
        if (!dayText_.empty()) Send(dayText_, false);
        Arm();
    }

    // The wall clock was set (or the machine resumed): a look at once. The timer is cancelled by
    // the change and set again.
    void WatchClockChanges() {
        clockFd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (clockFd_ < 0) return;
        ArmClockTimer();
        clockNotifier_ = std::make_unique<QSocketNotifier>(clockFd_, QSocketNotifier::Read);
        QObject::connect(clockNotifier_.get(), &QSocketNotifier::activated, &context_, [this] {
            std::uint64_t expirations = 0;
            (void)!::read(clockFd_, &expirations, sizeof expirations);
            ArmClockTimer();
            Look();
        });
    }
    void ArmClockTimer() {
        itimerspec spec{};
        spec.it_value.tv_sec = std::time(nullptr) + 10L * 365 * SecondsPerDay;
        ::timerfd_settime(clockFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
    }

    void FilesMoved() {
        if (!settle_.isActive()) settle_.start(FileSettleMilliseconds);
    }

    // The files a build reads: the events list, its notes, KNOT.INI.
    std::vector<std::string> WatchedFiles() const {
        const std::string table = EventsListPath(EventsList::Current);
        std::string dbf = platform::FindExistingFile(table + ".DBF");
        std::string dbt = platform::FindExistingFile(table + ".DBT");
        return {dbf.empty() ? table + ".DBF" : dbf, dbt.empty() ? table + ".DBT" : dbt, platform::ProfilePath()};
    }
    std::vector<FileSignature> Signatures() const {
        std::vector<FileSignature> out;
        for (const std::string& file : WatchedFiles()) out.push_back(SignatureOf(file));
        return out;
    }
    // inotify on the files and their directories (a file replaced by a rename is a change of
    // its directory); watches already there stay.
    void Watch() {
        QStringList paths;
        for (const std::string& file : WatchedFiles()) {
            if (SignatureOf(file).exists) paths << QString::fromStdString(file);
            const std::string dir = DirectoryOf(file);
            if (SignatureOf(dir).exists) paths << QString::fromStdString(dir);
        }
        paths.removeDuplicates();
        const QStringList watched = watcher_.files() + watcher_.directories();
        QStringList gone, added;
        for (const QString& p : watched)
            if (!paths.contains(p)) gone << p;
        for (const QString& p : paths)
            if (!watched.contains(p)) added << p;
        if (!gone.isEmpty()) watcher_.removePaths(gone);
        if (!added.isEmpty()) watcher_.addPaths(added);
    }

    // Builds today's list afresh: the day's text and today's reminders. Reminders of
    // appointments whose time has passed count as given unless passedAreDue.
    void Build(bool passedAreDue) {
        const platform::LocalTime now = platform::Now();
        const int nowSecond = SecondOfDay(now);
        std::ostringstream said;
        int status = 0;
        TableEventRows rows;
        const BuildResult result = BuildForCommandLine(std::nullopt, rows, said, status);
        const TodaysNotifications todays = NotificationsOfToday(rows, result, -1);
        if (said.str() != lastSaid_) err_ << said.str();
        lastSaid_ = said.str();
        // A table that cannot be read is told once, until it can be read again: in the words
        // the build said it in, or with its name.
        std::string fault;
        if (!rows.EventsRead()) {
            fault = said.str().substr(0, said.str().find('\n'));
            if (fault.empty()) fault = "knot cannot read the events list " + WatchedFiles()[0];
            if (said.str().empty()) err_ << fault << "\n";
            if (unreadable_ != WatchedFiles()[0]) Send(fault, false);
            unreadable_ = WatchedFiles()[0];
        } else {
            unreadable_.clear();
        }
        dayText_ = todays.body;
        if (!fault.empty() && dayText_ == NothingTodayText) dayText_.clear();
        const int lead = std::min(settings::LeadTime.Number(), SecondsPerDay / 60) * 60;
        reminders_.clear();
        for (const DueAppointment& a : todays.coming) {
            reminders_.push_back({a.dueSecond, std::max(0, a.dueSecond - lead), a.text});
            if (!passedAreDue && a.dueSecond <= nowSecond) given_.insert(Key(reminders_.back()));
        }
        std::stable_sort(reminders_.begin(), reminders_.end(),
                         [](const Reminder& a, const Reminder& b) { return a.remindSecond < b.remindSecond; });
        signatures_ = Signatures();
        Watch();
    }

    static std::string Key(const Reminder& r) { return std::to_string(r.dueSecond) + "|" + r.text; }

    // The look at the clock and the files after every wake-up.
    void Look() {
        platform::HeldClock clock;
        const platform::LocalTime now = platform::Now();
        const int nowSecond = SecondOfDay(now);
        const std::int64_t real = ClockMilliseconds(CLOCK_REALTIME), steady = ClockMilliseconds(CLOCK_MONOTONIC),
                           boot = ClockMilliseconds(CLOCK_BOOTTIME);
        // Asleep since the last look: the boot clock ran on while the process's clock stood
        // still (a suspend), or the wall clock ran on far more than the process's own.
        const bool slept = started_ && ((boot - steady) - (lastBoot_ - lastSteady_) > ClockJumpMilliseconds ||
                                        (real - lastReal_) - (steady - lastSteady_) > ClockJumpMilliseconds);
        std::optional<int> sleptSince;
        if (!started_ || !SameDay(now, day_)) {
            // A new day (or the start): its list, and its reminders from now on; on waking on a
            // later day, those of its appointments that passed in the sleep.
            given_.clear();
            day_ = now;
            Build(slept);
            if (!dayText_.empty()) Send(dayText_, false);
            if (slept) sleptSince = -1;
        } else {
            if (Signatures() != signatures_) Build(slept);
            if (slept) sleptSince = lastSecond_;
        }
        started_ = true;
        lastReal_ = real;
        lastSteady_ = steady;
        lastBoot_ = boot;
        lastSecond_ = nowSecond;
        GiveDue(nowSecond, sleptSince);
        if (!notifications_.Connected() && steady - lastConnectTry_ >= LongestSleepMilliseconds) Reconnect();
        Arm();
    }

    // Gives each reminder whose time has come and was not given yet. One whose appointment's
    // time passed in a sleep that began after sleptSince says that it was missed; one whose
    // time passed otherwise (before the notifier saw it) is left to the day's list.
    void GiveDue(int nowSecond, std::optional<int> sleptSince) {
        for (const Reminder& r : reminders_) {
            if (r.remindSecond > nowSecond) break;
            if (!given_.insert(Key(r)).second) continue;
            if (r.dueSecond >= nowSecond - LateGraceSeconds)
                Send(r.text, true);
            else if (sleptSince && r.dueSecond > *sleptSince)
                Send(r.text + MissedSuffix, true);
        }
        const std::int64_t epoch = std::time(nullptr);
        for (auto it = later_.begin(); it != later_.end();) {
            if (it->first > epoch) {
                ++it;
                continue;
            }
            Send(it->second, true);
            it = later_.erase(it);
        }
    }

    // Sleeps until the next reminder, a reminder put off, or midnight: a minute at most.
    void Arm() {
        const platform::LocalTime now = platform::Now();
        const int nowSecond = SecondOfDay(now);
        int next = SecondsPerDay;
        for (const Reminder& r : reminders_) {
            if (r.remindSecond > nowSecond && !given_.count(Key(r))) {
                next = r.remindSecond;
                break;
            }
        }
        const std::int64_t epoch = std::time(nullptr);
        for (const auto& [at, text] : later_) next = static_cast<int>(std::min<std::int64_t>(next, nowSecond + std::max<std::int64_t>(at - epoch, 0)));
        const std::int64_t intoSecond = ClockMilliseconds(CLOCK_REALTIME) % 1000;
        std::int64_t wait = static_cast<std::int64_t>(next - nowSecond) * 1000 - intoSecond + 20;
        wait = std::clamp<std::int64_t>(wait, 0, LongestSleepMilliseconds);
        wake_.start(static_cast<int>(wait));
    }

    std::ostream& err_;
    QObject context_;
    platform::DesktopNotifications notifications_;
    QFileSystemWatcher watcher_;
    QTimer settle_, wake_;
    int clockFd_ = -1;
    std::unique_ptr<QSocketNotifier> clockNotifier_;
    std::string executable_;
    bool missingSaid_ = false;
    std::int64_t lastConnectTry_ = 0;
    std::vector<Outgoing> outgoing_;
    std::map<std::uint32_t, Outgoing> shown_;
    std::vector<std::pair<std::int64_t, std::string>> later_;

    bool started_ = false;
    platform::LocalTime day_;
    std::int64_t lastReal_ = 0, lastSteady_ = 0, lastBoot_ = 0;
    int lastSecond_ = 0;
    std::string dayText_;
    std::string lastSaid_;
    std::string unreadable_;  // the events table that could not be read, while it cannot
    std::vector<Reminder> reminders_;
    std::set<std::string> given_;
    std::vector<FileSignature> signatures_;
};

}  // namespace

TodaysNotifications NotificationsOfToday(EventRows& rows, const BuildResult& result, int nowSecond) {
    TodaysNotifications out;
    const int count = LineCount(result.list);
    // Today's lines follow the first heading; the blank line ends them.
    for (int i = 1; i < count && i <= result.todayCount && IsEventLine(result.list[i]); ++i) {
        const ListItem& line = result.list[i];
        EventRecord record;
        const bool read = ReadLineRecord(rows, line, record);
        const std::string text = read ? ListLineText(record, line) : ListedLineText(rows, line, result.daysAhead);
        out.body += (out.body.empty() ? "" : "\n") + text;
        if (!read || !IsAppointment(record)) continue;
        // A row with no whole hour and minute of the day gets no reminder.
        const int hour = FieldNumber(AppointmentClockHour(record)), minute = FieldNumber(AppointmentMinute(record));
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59) continue;
        const int due = hour * 3600 + minute * 60;
        if (due > nowSecond) out.coming.push_back({due, text});
    }
    if (out.body.empty()) out.body = NothingTodayText;
    std::stable_sort(out.coming.begin(), out.coming.end(),
                     [](const DueAppointment& a, const DueAppointment& b) { return a.dueSecond < b.dueSecond; });
    return out;
}

int RunNotifyCommand(std::ostream& err) {
    // One notifier for each user and display: a later start hands over to the running one.
    platform::RunningInstance instance(NotifierInstanceName());
    if (instance.ClaimOrHandOver() == platform::RunningInstance::Claim::HandedOver) return 0;
    // The session bus needs an application object; no window is opened.
    ShowQtErrorsOnly();
    static int argc = 1;
    static char program[] = "knot";
    static char* argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);
    Notifier notifier(err);
    return notifier.Run(instance);
}

}  // namespace knot
