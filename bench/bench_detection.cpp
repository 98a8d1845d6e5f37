/*
 * Times the search for keys in generated text, in three ways. Two extractors run over one large
 * synthetic history and report bytes per second and keys found. A table of hostile texts is then
 * fed to the extractor and to the credential-file classifier, with each result set against
 * extraction over ordinary text of about the same length. The last benchmark times detection on
 * one short line. The long texts derive from fixed patterns and a fixed seed, and the shared ones
 * are built once on first use. The hostile cases are registered while the program's statics are
 * initialised, before main runs.
 */
#include "Detection/CredentialFile.h"
#include "Detection/Detection.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>

// extract() over an agent history: JSON lines of prose, code, commands and tool output, with a
// fake key in about one line in 150. Goal: 50 MB/s on one core.
namespace {

// Each character takes one draw from the caller's generator, so changing a length here shifts all
// the text generated after it.
QString filler(QRandomGenerator &random, int length)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet.at(random.bounded(int(alphabet.size())));
    return out;
}

// Appends whole lines until `bytes` is reached, so the result runs over by less than one line. The
// same seed is used on every call, which makes a short history the beginning of a longer one.
QString history(qsizetype bytes)
{
    // The fixed seed gives the same text on each run, so timings and key counts from separate runs
    // can be compared.
    QRandomGenerator random(7);
    // These pieces are pasted into JSON strings as they stand, so they must already be escaped:
    // `\\n` in the source puts a backslash and an n in the text, not a line feed. A real line feed
    // here would split an entry over two lines.
    const QStringList prose = {
        QStringLiteral("I'll update the configuration so the tests read the token from the environment instead of the file."),
        QStringLiteral("The build failed because the API key was missing; let me check how the client is created."),
        QStringLiteral("Đã sửa lỗi khi đọc tệp cấu hình, giờ chạy lại bộ kiểm thử nhé."),
        QStringLiteral("Let me look at src/auth/session.ts to see where the bearer header is added."),
        QStringLiteral("All 214 tests passed. The secret is now loaded from process.env.OPENAI_API_KEY at start-up."),
    };
    const QStringList commands = {
        QStringLiteral("cd /home/dev/project && npm test -- --watch=false"),
        QStringLiteral("git log --oneline -20 && git status --short"),
        QStringLiteral("rg -n \\\"apiKey\\\" src/ | head -50"),
        QStringLiteral("curl -s https://api.example.test/v1/models -H \\\"Authorization: Bearer $OPENAI_API_KEY\\\""),
        QStringLiteral("docker compose up -d postgres && sleep 2 && npm run migrate"),
        QStringLiteral("python3 -m pytest tests/test_client.py -k token -q"),
    };
    const QStringList code = {
        QStringLiteral("const apiKey = process.env.OPENAI_API_KEY;\\nconst client = new OpenAI({ apiKey });\\n"
                       "export async function listModels() {\\n  return client.models.list();\\n}\\n"),
        QStringLiteral("def get_token(session):\\n    token = session.headers.get(\\\"Authorization\\\", \\\"\\\")\\n"
                       "    return token.removeprefix(\\\"Bearer \\\")\\n"),
        QStringLiteral("func (c *Client) Do(req *http.Request) (*http.Response, error) {\\n"
                       "\\treq.Header.Set(\\\"X-Request-Id\\\", uuid.NewString())\\n\\treturn c.http.Do(req)\\n}\\n"),
        QStringLiteral("PASS src/app.test.ts\\n  ✓ renders the list (23 ms)\\n  ✓ reads the password field (4 ms)\\n"
                       "Test Suites: 12 passed, 12 total\\n"),
    };
    // Picks one of six shapes with equal chance. It draws from the same generator as the rest of
    // the history, and its quotes carry a backslash so that the entry stays valid JSON.
    auto key = [&random]() -> QString {
        switch (random.bounded(6)) {
        case 0: return QStringLiteral("export OPENAI_API_KEY=sk-proj-") + filler(random, 48);
        case 1: return QStringLiteral("curl -H \\\"Authorization: Bearer ") + filler(random, 40) + QStringLiteral("\\\" https://api.fake.test");
        case 2: return QStringLiteral("GITHUB_TOKEN=ghp_") + filler(random, 36);
        case 3: return QStringLiteral("postgres://app:") + filler(random, 12) + QStringLiteral("@db.fake.test:5432/app");
        case 4: return QStringLiteral("{\\\"api_key\\\": \\\"") + filler(random, 32) + QStringLiteral("\\\"}");
        // Upper-casing the filler leaves only A–Z and digits after the prefix.
        default: return QStringLiteral("AKIA") + filler(random, 16).toUpper();
        }
    };

    QString text;
    int line = 0;
    // size() counts UTF-16 units, not bytes. The Vietnamese sentence takes more bytes than units
    // in UTF-8, so the encoded text is longer than `bytes`; the callers measure it again for their
    // rates.
    while (text.size() < bytes) {
        const QString stamp = QStringLiteral("\"timestamp\":\"2025-03-0%1T10:%2:00Z\"").arg(line % 9 + 1).arg(line % 60, 2, 10, QLatin1Char('0'));
        QString entry;
        // Draws 2 and 3 both fall to the default, so about half the lines are tool output and a
        // quarter each are prose and commands.
        switch (random.bounded(4)) {
        case 0:
            entry = QStringLiteral("{\"type\":\"assistant\",\"message\":{\"role\":\"assistant\",\"content\":[{\"type\":\"text\",\"text\":\"")
                  + prose.at(random.bounded(int(prose.size()))) + QStringLiteral("\"}]},") + stamp + QStringLiteral("}");
            break;
        case 1:
            entry = QStringLiteral("{\"type\":\"tool_use\",\"name\":\"Bash\",\"input\":{\"command\":\"")
                  + commands.at(random.bounded(int(commands.size()))) + QStringLiteral("\"},") + stamp + QStringLiteral("}");
            break;
        default:
            entry = QStringLiteral("{\"type\":\"tool_result\",\"content\":\"") + code.at(random.bounded(int(code.size())))
                  + QStringLiteral("\",\"is_error\":false,") + stamp + QStringLiteral("}");
            break;
        }
        // The key line replaces the entry just built instead of following it, so the line count
        // and the stamp stay in step.
        if (random.bounded(150) == 0)
            entry = QStringLiteral("{\"type\":\"user\",\"message\":{\"content\":\"") + key() + QStringLiteral("\"},") + stamp + QStringLiteral("}");
        text += entry + QLatin1Char('\n');
        ++line;
    }
    return text;
}

const QString &tenMegabytes()
{
    static const QString text = history(10 * 1000 * 1000);
    return text;
}

// Both extractors share this body through the function pointer, so they see the same text and
// their "keys" counters can be compared directly.
void run(benchmark::State &state, QList<Detection> (*extract)(const QString &, const std::optional<QString> &))
{
    const QString &text = tenMegabytes();
    // The rate is per UTF-8 byte although the extractors take UTF-16, and the conversion is done
    // before the timed loop.
    const int64_t bytes = text.toUtf8().size();
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<Detection> results = extract(text, std::nullopt);
        found = results.size();
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["keys"] = double(found);
}

void extractPrefiltered(benchmark::State &state) { run(state, &Detection::extract); }
void extractIcuOnly(benchmark::State &state) { run(state, &Detection::extractUnfiltered); }
BENCHMARK(extractPrefiltered)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(extractIcuOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Hostile texts: extraction must stay linear, within 2× of ordinary text per MiB. Each case
// reports "slowdown", its time per byte over that of extract() on the ordinary history.
QString repeated(const QString &piece, qsizetype bytes, const QString &tail = QString())
{
    // `piece` must not be empty, or the loop would never end. Whole pieces are appended: "KEY" up
    // to 1,048,576 takes 349,526 copies, 1,048,578 characters, and the tail comes on top.
    QString text;
    text.reserve(bytes + tail.size());
    while (text.size() < bytes)
        text += piece;
    return text + tail;
}

constexpr qsizetype adversarialBytes = 1024 * 1024;

// The same seed and size as ordinaryText(), differing only in the line breaks, so its slowdown
// shows what line length alone costs.
QString oneHugeLine()
{
    QString text = history(adversarialBytes);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Holds makers rather than texts: registration reads only the names, and a text is built when its
// benchmark runs. The benchmarks refer to entries by index.
const QList<std::pair<const char *, std::function<QString()>>> &adversarialTexts()
{
    static const QList<std::pair<const char *, std::function<QString()>>> texts = {
        // One name run full of the words an assignment ends in, and no value worth taking.
        {"nameRunOfKeys", [] { return repeated(QStringLiteral("KEY"), adversarialBytes, QStringLiteral("=abc")); }},
        {"nameRunMixed", [] { return repeated(QStringLiteral("TOKEN_PAT9SECRET_"), adversarialBytes, QStringLiteral(" = x")); }},
        {"nameRunsShort", [] { return repeated(QStringLiteral("MY_API_KEY=abc "), adversarialBytes); }},
        {"upperLetters", [] { return repeated(QStringLiteral("A"), adversarialBytes); }},
        // Prefixes of keys and commands over and over, each a start that goes nowhere.
        {"keyPrefixes", [] { return repeated(QStringLiteral("sk-ghp_xoxb-re_hf_npm_AKIA"), adversarialBytes); }},
        {"resendPieces", [] { return repeated(QStringLiteral("re_abcdef_ghij"), adversarialBytes); }},
        {"headerWords", [] { return repeated(QStringLiteral("token bearer "), adversarialBytes); }},
        {"fieldNames", [] { return repeated(QStringLiteral("\"api_key\": 'x', "), adversarialBytes); }},
        {"curlUsers", [] { return repeated(QStringLiteral("-u a "), adversarialBytes); }},
        {"urlSchemes", [] { return repeated(QStringLiteral("a+b://c:d"), adversarialBytes); }},
        {"urlHosts", [] { return repeated(QStringLiteral("https://"), adversarialBytes); }},
        {"wordThenSpaces", [] { return QStringLiteral("token") + repeated(QStringLiteral(" "), adversarialBytes, QStringLiteral("x")); }},
        {"oneHugeLine", oneHugeLine},
    };
    return texts;
}

// The calling thread's processor time: the machine is shared, and time spent waiting for a
// core would count against whichever side of a comparison happened to wait.
qint64 threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The least processor time per UTF-8 byte over `rounds` runs of `work`.
double bestCostPerByte(const QString &text, const std::function<qsizetype(const QString &)> &work, int rounds)
{
    // Counted before the clock starts, so the conversion is not charged to `work`. As the divisor
    // it must not be zero, so the text must not be empty.
    const double bytes = double(text.toUtf8().size());
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        const qint64 start = threadNanoseconds();
        benchmark::DoNotOptimize(work(text));
        const double perByte = double(threadNanoseconds() - start) / bytes;
        best = round == 0 ? perByte : std::min(best, perByte);
    }
    return best;
}

qsizetype extractCount(const QString &text)
{
    return Detection::extract(text, std::nullopt).size();
}

// The baseline for each slowdown. It is first built as an argument in measure(), while timing is
// paused and before the thread clock is read, so its making is charged to neither side.
const QString &ordinaryText()
{
    static const QString text = history(adversarialBytes);
    return text;
}

// Zero stands for "nothing measured yet"; a plain minimum would keep the initial 0 for good.
double lesser(double best, double value)
{
    return best == 0 ? value : std::min(best, value);
}

// Runs `work` over `text` and reports its speed, and its processor time per byte against that
// of extract() over the ordinary history. The two take turns and the best run of each counts,
// so that a busy spell of the machine weighs on both alike.
void measure(benchmark::State &state, const QString &text, const std::function<qsizetype(const QString &)> &work)
{
    const qsizetype bytes = text.toUtf8().size();
    double best = 0, bestOrdinary = 0;
    for (auto _ : state) {
        best = lesser(best, bestCostPerByte(text, work, 1));
        // The baseline run is kept out of the benchmark's own time, so the reported bytes per
        // second cover `work` alone.
        state.PauseTiming();
        bestOrdinary = lesser(bestOrdinary, bestCostPerByte(ordinaryText(), extractCount, 1));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    // At 3 ns a byte against 2 ns for ordinary text this gives 1.5, within the 2× goal. The
    // baseline is extract() even when `work` is the classifier.
    state.counters["slowdown"] = best / bestOrdinary;
}

void extractAdversarial(benchmark::State &state, int index)
{
    // The text is made once per call, before the loop, and the temporary lives until measure()
    // returns.
    measure(state, adversarialTexts().at(index).second(), extractCount);
}

// The credential-file reader over the largest file it reads, named so that each of its
// readers runs: the dotenv pairs, then the keys in the text.
void classifyAdversarial(benchmark::State &state, const char *fileName, int index)
{
    // The cut counts characters and leaves a shorter text whole; a closing tail such as "=abc" is
    // seen only if the limit reaches that far. The lambda turns the optional result into 0 or 1 to
    // fit the signature measure() expects.
    const QString name = QString::fromLatin1(fileName);
    measure(
        state, adversarialTexts().at(index).second().left(CredentialFile::maxFileSize),
        [&name](const QString &text) { return qsizetype(CredentialFile::classify(name, text).has_value()); });
}

// The initialiser runs for its side effect: benchmarks must be registered before BENCHMARK_MAIN
// looks for them. The 13 texts give 13 extraction cases and 26 classifier cases, two file names
// each. The table is a static inside a function, so it is ready even this early.
const bool adversarialRegistered = [] {
    for (int i = 0; i < adversarialTexts().size(); ++i) {
        const QString name = QString::fromLatin1(adversarialTexts().at(i).first);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("extractAdversarial/") + name), extractAdversarial, i)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // The benchmark keeps this pointer until it runs, so the names must outlive the loop, as
        // string literals do.
        for (const char *file : {".env", "notes.txt"})
            benchmark::RegisterBenchmark(qPrintable(QStringLiteral("classifyAdversarial/%1/%2").arg(QLatin1String(file), name)),
                                         classifyAdversarial, file, i)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    return true;
}();

// The key sits behind a space, an export and quotes, with a line feed at the end, so the time
// covers the whole line and not a bare key.
void detectOneKey(benchmark::State &state)
{
    const QString value = QStringLiteral(" export OPENAI_API_KEY=\"sk-proj-Fake0Test1Key2Not3Real4Only5Demo6Fake0Test1Key2\"\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(Detection::detect(value).confidence);
}
BENCHMARK(detectOneKey);

} // namespace

BENCHMARK_MAIN();
