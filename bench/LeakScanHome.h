#pragma once

// The synthetic home of the leak scanner's benchmarks, written from a fixed seed: agent
// transcripts and shell histories holding a few percent of 1,000 stored values in their
// written, JSON and line-feed forms, unknown keys, placeholders, and ordinary text in which the
// short provider prefixes stand by chance. Also the clocks the benchmarks read.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace LeakScanBench {

inline double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline double wallSeconds() { return cpuSeconds(CLOCK_MONOTONIC); }

// -- the synthetic home ---------------------------------------------------------------------------

class Random {
public:
    explicit Random(uint64_t seed)
        : m_engine(seed)
    {
    }
    uint64_t next() { return m_engine(); }
    int below(int n) { return int(m_engine() % uint64_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(double p) { return double(m_engine() >> 11) / double(1ULL << 53) < p; }
    template <typename T>
    const T &pick(const std::vector<T> &items)
    {
        return items[size_t(below(int(items.size())))];
    }
    std::string from(const char *alphabet, int length)
    {
        const int size = int(std::strlen(alphabet));
        std::string out(size_t(length), ' ');
        for (char &c : out)
            c = alphabet[below(size)];
        return out;
    }

private:
    std::mt19937_64 m_engine;
};

const char *const alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const char *const urlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const char *const base64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char *const upperDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char *const hex = "0123456789abcdef";

// A provider key of one of the catalogue's forms, or of a form no provider has.
inline std::string providerKey(Random &r)
{
    switch (r.below(14)) {
    case 0: return "sk-ant-api03-" + r.from(urlSafe, 93) + "AA";
    case 1: return "sk-proj-" + r.from(urlSafe, 120);
    case 2: return "ghp_" + r.from(alnum, 36);
    case 3: return "github_pat_" + r.from(alnum, 22) + "_" + r.from(alnum, 59);
    case 4: return "sk_live_" + r.from(alnum, 99);
    case 5: return "AKIA" + r.from(upperDigits, 16);
    case 6: return "AIza" + r.from(urlSafe, 35);
    case 7: return "xoxb-" + r.from("0123456789", 12) + "-" + r.from("0123456789", 13) + "-" + r.from(alnum, 24);
    case 8: return "hf_" + r.from(alnum, 34);
    case 9: return "npm_" + r.from(alnum, 36);
    case 10: return "glpat-" + r.from(urlSafe, 20);
    case 11: return "SG." + r.from(urlSafe, 22) + "." + r.from(urlSafe, 43);
    case 12: return "re_" + r.from(alnum, 8) + "_" + r.from(alnum, 24);
    default: return r.from(base64, 40); // an AWS secret key: slashes and pluses
    }
}

inline std::string pemKey(Random &r)
{
    std::string out = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
    for (int i = 0; i < 25; ++i)
        out += r.from(base64, 70) + "\n";
    return out + r.from(base64, 20) + "==\n-----END OPENSSH PRIVATE KEY-----";
}

inline std::string serviceAccount(Random &r)
{
    std::string key = "-----BEGIN PRIVATE KEY-----\\n";
    for (int i = 0; i < 26; ++i)
        key += r.from(base64, 64) + "\\n";
    key += "-----END PRIVATE KEY-----\\n";
    const std::string project = "proj-" + r.from("abcdefghijklmnopqrstuvwxyz", 8);
    return "{\n  \"type\": \"service_account\",\n  \"project_id\": \"" + project + "\",\n  \"private_key_id\": \"" +
           r.from(hex, 40) + "\",\n  \"private_key\": \"" + key + "\",\n  \"client_email\": \"deploy@" + project +
           ".iam.gserviceaccount.com\",\n  \"client_id\": \"" + r.from("0123456789", 21) +
           "\",\n  \"auth_uri\": \"https://accounts.google.com/o/oauth2/auth\",\n  \"token_uri\": "
           "\"https://oauth2.googleapis.com/token\"\n}";
}

inline std::string password(Random &r) { return r.from("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!@#$%^&*-_=+/\"\\", r.between(12, 28)); }

inline std::string connection(Random &r)
{
    const std::string user = r.from("abcdefghijklmnopqrstuvwxyz", 6), pass = r.from(alnum, 20);
    switch (r.below(3)) {
    case 0: return "postgres://" + user + ":" + pass + "@db-" + r.from(hex, 6) + ".internal:5432/app";
    case 1: return "mongodb+srv://" + user + ":" + pass + "@cluster0." + r.from(hex, 5) + ".mongodb.net/prod?retryWrites=true";
    default: return "https://hooks.slack.com/services/T" + r.from(upperDigits, 8) + "/B" + r.from(upperDigits, 8) + "/" + r.from(alnum, 24);
    }
}

// Values with quotes, backslashes or line feeds in them.
inline std::string awkward(Random &r)
{
    switch (r.below(3)) {
    case 0: return "pa\"" + r.from(alnum, 10) + "\"ss" + r.from(alnum, 4);
    case 1: return "C:\\keys\\" + r.from(alnum, 14);
    default: return r.from(alnum, 16) + "\n" + r.from(alnum, 16);
    }
}

// The stored values, in the same mix of kinds for every thousand.
inline std::vector<std::string> storedValues(Random &r, int count = 1000)
{
    std::vector<std::string> values;
    for (int n = 0; n < count; ++n) {
        const int i = n % 1000;
        if (i < 450)
            values.push_back(providerKey(r));
        else if (i < 650)
            values.push_back(password(r));
        else if (i < 710)
            values.push_back(pemKey(r));
        else if (i < 750)
            values.push_back(serviceAccount(r));
        else if (i < 900)
            values.push_back(connection(r));
        else
            values.push_back(awkward(r));
    }
    return values;
}

// A JSON string's content; JSON writers differ on "/", so both kinds occur.
inline std::string json(const std::string &text, bool escapeSlash = false)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '/':
            out += escapeSlash ? "\\/" : "/";
            break;
        default: out += c;
        }
    }
    return out;
}

// Code, prose and commands: what transcripts are made of. A fifth of the identifiers ("store_",
// "are_", "disk-", "MSG.", "npm_") hold a short prefix ("re_", "sk-", "SG.", "npm_") by chance.
class Text {
public:
    explicit Text(Random &r)
        : m_random(r)
    {
        const std::vector<std::string> names{"store_result", "ignore_errors", "prepare_data", "compare_values", "more_items",
                                             "half_width", "user_count", "config", "handler", "request", "response",
                                             "disk-usage", "task-runner", "ask-user", "MSG.length", "npm_config_cache",
                                             "parse_args", "sk_test_EXAMPLEKEY0000000000000000", "shader", "buffer",
                                             "core_utils", "are_equal", "before_save", "feature_flags", "retry_count",
                                             "items", "total", "index", "value", "result", "session", "client", "options",
                                             "user_id", "path", "file_name", "timeout", "payload", "headers", "status",
                                             "render", "update_cache", "load_config", "parse_line", "tokens", "offset",
                                             "children", "node", "entry", "width", "height", "logger", "queue", "worker",
                                             "message", "channel", "key_id", "account", "project", "branch", "commit"};
        const std::vector<std::string> lineForms{
            "    const {} = await fetch(`/api/{}/${{id}}`);", "    if ({} == nullptr) return std::nullopt;",
            "def {}(self, {}):", "    for item in {}: total += item.{}", "  \"{}\": \"{}\",",
            "    {}.append({})", "let {} = {}.map(x => x * 2);", "    return {}({}, timeout=30)",
            "# TODO: {} should not call {} twice", "    log.info(\"{} done\", {})", "SELECT {} FROM {} WHERE id = $1;",
            "    std::vector<int> {}({}.size());", "import {} from './{}';", "      - run: npm run {} -- --{}"};
        for (int i = 0; i < 600; ++i) {
            std::string line = r.pick(lineForms);
            for (size_t at; (at = line.find("{}")) != std::string::npos;)
                line.replace(at, 2, r.pick(names));
            m_code.push_back(line);
        }
        const std::vector<std::string> sentences{
            "I'll look at the failing test first and then fix the handler.",
            "The build passes now; the warning about the unused variable is gone.",
            "Let me read the configuration file to see which keys are expected.",
            "This change keeps the old behaviour for callers that pass no timeout.",
            "Bạn có muốn tôi chạy lại toàn bộ bộ kiểm thử không?",
            "The migration adds an index on user_id so the query stays fast.",
            "Here is a summary of what changed and why.", "I could not reproduce the crash with the given input."};
        m_prose = sentences;
        const std::vector<std::string> commands{
            "git status", "git diff --stat", "npm test", "cargo build --release", "ls -la src", "rg -n \"TODO\" src",
            "python3 -m pytest -q", "make -j8", "docker compose up -d db", "kubectl get pods -n staging",
            "curl -s https://api.example.com/v1/health", "cat package.json", "go test ./...", "git log --oneline -5"};
        m_commands = commands;
    }

    std::string code(int lines)
    {
        std::string out;
        for (int i = 0; i < lines; ++i)
            out += m_random.pick(m_code) + "\n";
        return out;
    }
    std::string prose(int sentences)
    {
        std::string out;
        for (int i = 0; i < sentences; ++i)
            out += m_random.pick(m_prose) + " ";
        return out;
    }
    std::string command() { return m_random.pick(m_commands); }

private:
    Random &m_random;
    std::vector<std::string> m_code, m_prose, m_commands;
};

class HomeWriter {
public:
    HomeWriter(QString root, Random &random, const std::vector<std::string> &values)
        : m_root(std::move(root))
        , m_random(random)
        , m_text(random)
        , m_values(values)
    {
        // A few percent of the stored values leak, each in its every form somewhere.
        for (size_t i = 0; i < values.size(); ++i) {
            if (m_random.chance(0.03))
                m_leaked.push_back(i);
        }
        for (int i = 0; i < 60; ++i)
            m_unknown.push_back(providerKey(m_random));
        m_placeholders = {"sk-ant-api03-your-key-here-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                          "ghp_EXAMPLEexampleEXAMPLEexampleEXAMPLE00", "AKIAIOSFODNN7EXAMPLE",
                          "sk-proj-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
    }

    qint64 written() const { return m_written; }
    const std::vector<size_t> &leaked() const { return m_leaked; }

    // Something secret now and then: a leaked value, an unknown key or a placeholder.
    std::string secretOrNot(double p)
    {
        if (!m_random.chance(p))
            return {};
        const int kind = m_random.below(10);
        if (kind < 5 && !m_leaked.empty())
            return m_values[m_random.pick(m_leaked)];
        if (kind < 8)
            return m_random.pick(m_unknown);
        return m_random.pick(m_placeholders);
    }

    void write(const QString &relative, const std::string &bytes, bool append = false)
    {
        const QString path = m_root + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        std::ofstream out(QFile::encodeName(path).toStdString(), append ? std::ios::app | std::ios::binary : std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        m_written += qint64(bytes.size());
    }

    // Transcript records appended to a file until about `bytes` more; gives what was added.
    qint64 grow(const QString &relative, size_t bytes)
    {
        std::string more;
        while (more.size() < bytes)
            more += claudeRecord();
        write(relative, more, true);
        return qint64(more.size());
    }

    // One Claude Code transcript line: a user prompt, an assistant's text or tool call, or a tool
    // result holding a file's content.
    std::string claudeRecord()
    {
        const std::string head = "{\"parentUuid\":\"" + m_random.from(hex, 32) +
                                 "\",\"isSidechain\":false,\"userType\":\"external\",\"cwd\":\"/home/me/src/app\","
                                 "\"sessionId\":\"" + m_random.from(hex, 32) + "\",\"version\":\"2.0.14\",\"gitBranch\":\"main\",";
        const std::string tail = ",\"uuid\":\"" + m_random.from(hex, 32) + "\",\"timestamp\":\"2026-12-0" +
                                 std::to_string(m_random.between(1, 9)) + "T10:" + std::to_string(m_random.between(10, 59)) + ":00.000Z\"}\n";
        std::string body;
        switch (m_random.below(4)) {
        case 0:
            body = "\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":\"" + json(m_text.prose(2) + secretOrNot(0.01)) + "\"}";
            break;
        case 1:
            body = "\"type\":\"assistant\",\"message\":{\"id\":\"msg_" + m_random.from(alnum, 24) +
                   "\",\"role\":\"assistant\",\"model\":\"claude-sonnet-4-5\",\"content\":[{\"type\":\"text\",\"text\":\"" +
                   json(m_text.prose(3) + "\n```\n" + m_text.code(m_random.between(3, 30)) + "```") +
                   "\"}],\"usage\":{\"input_tokens\":" + std::to_string(m_random.between(100, 90000)) + ",\"output_tokens\":" +
                   std::to_string(m_random.between(10, 4000)) + "}}";
            break;
        case 2: {
            std::string command = m_text.command();
            const std::string secret = secretOrNot(0.05);
            if (!secret.empty())
                command = "export API_KEY='" + secret + "' && " + command;
            body = "\"type\":\"assistant\",\"message\":{\"role\":\"assistant\",\"content\":[{\"type\":\"tool_use\",\"id\":\"toolu_" +
                   m_random.from(alnum, 24) + "\",\"name\":\"Bash\",\"input\":{\"command\":\"" + json(command) +
                   "\",\"description\":\"Run it\"}}]}";
            break;
        }
        default:
            body = "\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"tool_use_id\":\"toolu_" + m_random.from(alnum, 24) +
                   "\",\"type\":\"tool_result\",\"content\":\"" + json(m_text.code(m_random.between(20, 400)) + secretOrNot(0.02)) +
                   "\"}]}";
        }
        return head + body + tail;
    }

    std::string codexRecord()
    {
        std::string command = m_text.command();
        const std::string secret = secretOrNot(0.04);
        if (!secret.empty())
            command += " --token " + secret;
        if (m_random.chance(0.5))
            return "{\"timestamp\":\"2026-12-03T09:00:00.000Z\",\"type\":\"response_item\",\"payload\":{\"type\":\"function_call\","
                   "\"name\":\"shell\",\"arguments\":\"" + json("{\"command\":[\"bash\",\"-lc\",\"" + json(command) + "\"]}") + "\"}}\n";
        return "{\"timestamp\":\"2026-12-03T09:00:01.000Z\",\"type\":\"response_item\",\"payload\":{\"type\":\"message\",\"role\":"
               "\"assistant\",\"content\":[{\"type\":\"output_text\",\"text\":\"" +
               json(m_text.prose(2) + "\n" + m_text.code(m_random.between(5, 120))) + "\"}]}}\n";
    }

    // Gemini's chats are pretty-printed JSON whose writer escapes "/" as well.
    std::string geminiMessage()
    {
        return "    {\n      \"id\": \"" + m_random.from(hex, 16) + "\",\n      \"type\": \"" + (m_random.chance(0.5) ? "user" : "gemini") +
               "\",\n      \"content\": \"" + json(m_text.prose(2) + m_text.code(m_random.between(2, 80)) + secretOrNot(0.03), true) +
               "\"\n    },\n";
    }

    std::string shellLine(int shell)
    {
        std::string command = m_text.command();
        const std::string secret = secretOrNot(0.01);
        if (!secret.empty() && secret.find('\n') == std::string::npos)
            command = "export TOKEN=" + secret;
        if (shell == 0)
            return ": " + std::to_string(1'790'000'000 + m_random.below(9'000'000)) + ":0;" + command + "\n";
        if (shell == 1)
            return command + "\n";
        return "- cmd: " + command + "\n  when: " + std::to_string(1'790'000'000 + m_random.below(9'000'000)) + "\n";
    }

    // Every leaked value once in each of its forms, in the files that write that form.
    void plantForms()
    {
        for (const size_t i : m_leaked) {
            const std::string &value = m_values[i];
            write(QStringLiteral(".zsh_history"), ": 1790000000:0;echo '" + value + "'\n", true);
            write(QStringLiteral(".gemini/tmp/planted/chats/session-planted.json"),
                  "{\"content\": \"" + json(value, true) + "\"}\n", true);
            std::string lineFeeds = value;
            for (size_t at; (at = lineFeeds.find('\n')) != std::string::npos;)
                lineFeeds.replace(at, 1, "\\n");
            write(QStringLiteral(".claude/projects/-home-me-src-planted/planted.jsonl"),
                  "{\"type\":\"user\",\"message\":{\"content\":\"" + lineFeeds + "\"}}\n", true);
        }
    }

    // Records up to about `bytes`, spread over files whose sizes vary widely, two of them above
    // 8 MiB; or in one file.
    template <typename Record>
    void family(qint64 bytes, const std::function<QString(int)> &name, Record record, const char *open = "", const char *close = "",
                bool oneFile = false)
    {
        qint64 done = 0;
        for (int file = 0; done < bytes; ++file) {
            const qint64 size = oneFile                      ? bytes
                              : (file == 5 || file == 60) ? qint64(m_random.between(9, 20)) * 1024 * 1024
                                                          : qint64(std::exp(m_random.between(90, 145) / 10.0));
            std::string content = open;
            while (qint64(content.size()) < size)
                content += record();
            content += close;
            write(name(file), content);
            done += qint64(content.size());
        }
    }

private:
    QString m_root;
    Random &m_random;
    Text m_text;
    const std::vector<std::string> &m_values;
    std::vector<size_t> m_leaked;
    std::vector<std::string> m_unknown;
    std::vector<std::string> m_placeholders;
    qint64 m_written = 0;
};

inline void writeHome(HomeWriter &home, qint64 megabytes)
{
    const qint64 total = megabytes * 1024 * 1024;
    home.family(total * 55 / 100,
                [](int i) { return QStringLiteral(".claude/projects/-home-me-src-proj%1/%2.jsonl").arg(i % 40).arg(i); },
                [&home] { return home.claudeRecord(); });
    home.family(total * 2 / 100, [](int) { return QStringLiteral(".claude/history.jsonl"); },
                [&home] { return "{\"display\":\"" + json(home.secretOrNot(0.01) + " fix the tests") + "\",\"project\":\"/home/me/src/app\"}\n"; },
                "", "", true);
    home.family(total * 22 / 100,
                [](int i) { return QStringLiteral(".codex/sessions/2026/12/%1/rollout-%2.jsonl").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i); },
                [&home] { return home.codexRecord(); });
    home.family(total * 1 / 100, [](int) { return QStringLiteral(".codex/history.jsonl"); },
                [&home] { return "{\"session_id\":\"x\",\"ts\":1790000000,\"text\":\"" + json(home.shellLine(1)) + "\"}\n"; },
                "", "", true);
    home.family(total * 15 / 100, [](int i) { return QStringLiteral(".gemini/tmp/%1/chats/session-%2.json").arg(i % 12).arg(i); },
                [&home] { return home.geminiMessage(); }, "{\n  \"messages\": [\n", "    {}\n  ]\n}\n");
    for (int shell = 0; shell < 3; ++shell) {
        const QString name = shell == 0 ? QStringLiteral(".zsh_history")
                           : shell == 1 ? QStringLiteral(".bash_history")
                                        : QStringLiteral(".local/share/fish/fish_history");
        home.family(total * 5 / 300, [name](int) { return name; }, [&home, shell] { return home.shellLine(shell); }, "", "", true);
    }
    home.plantForms();
    // What the walk leaves out.
    home.write(QStringLiteral(".gemini/antigravity/images/shot.png"), std::string(200'000, 'x'));
    home.write(QStringLiteral(".claude/projects/-home-me-src-proj1/node_modules/x/index.js"), std::string(200'000, 'y'));
}

} // namespace LeakScanBench
