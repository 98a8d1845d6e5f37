#include "DesignSystem/Symbols.h"

#include <algorithm>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// Rules every QML file of the interface keeps, checked on the sources so that a screen written
// later breaks them in the test run rather than on a user's screen.
namespace {

struct SourceLine {
    QString file; // relative to the source root
    int number;
    QString text;
};

QList<SourceLine> qmlLines()
{
    QList<SourceLine> lines;
    const QString root = QStringLiteral(ROVUDOVA_SOURCE_DIR);
    for (const QString &folder : {QStringLiteral("/Rovudova"), QStringLiteral("/tests/DesignSystem/Gallery")}) {
        QDirIterator it(root + folder, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList text = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < text.size(); ++i)
                lines.append({path.mid(root.size() + 1), i + 1, text.at(i)});
        }
    }
    return lines;
}

QString where(const SourceLine &line) { return line.file + QLatin1Char(':') + QString::number(line.number); }

// The line without its trailing // comment (good enough for these rules: no URL literals).
QString code(const QString &text)
{
    const qsizetype comment = text.indexOf(QLatin1String("//"));
    return comment < 0 ? text : text.left(comment);
}

QStringList violations(const QRegularExpression &pattern, const QStringList &exemptFiles = {},
                       const QString &exemptMarker = {})
{
    QStringList found;
    for (const SourceLine &line : qmlLines()) {
        if (exemptFiles.contains(line.file))
            continue;
        if (!exemptMarker.isEmpty() && line.text.contains(exemptMarker))
            continue;
        if (pattern.match(code(line.text)).hasMatch())
            found.append(where(line) + QStringLiteral(": ") + line.text.trimmed());
    }
    return found;
}

// The symbol names of the sources: the `name` of a CYIcon, a property the Parts call
// systemImage, symbol or icon, and the icon of a toast; every string literal of the binding.
struct SymbolNames {
    QStringList found;
    QStringList unknown; // "file:line: \"name\""
};

// The second argument of a call whose arguments start `arguments` ("a, f(b, c)) …" -> " f(b, c)").
QString secondArgument(const QString &arguments)
{
    int depth = 0;
    QChar quote;
    qsizetype start = -1;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QChar c = arguments.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else if (c == QLatin1Char('\\'))
                ++i;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && --depth < 0) {
            return start < 0 ? QString() : arguments.mid(start, i - start);
        } else if (c == QLatin1Char(',') && depth == 0) {
            if (start >= 0)
                return arguments.mid(start, i - start);
            start = i + 1;
        }
    }
    return start < 0 ? QString() : arguments.mid(start);
}

SymbolNames symbolNames(const QList<SourceLine> &lines)
{
    static const QRegularExpression iconStart(QStringLiteral("\\bCYIcon\\s*\\{"));
    static const QRegularExpression nameBinding(QStringLiteral("\\bname\\s*:(.*)$"));
    static const QRegularExpression symbolBinding(QStringLiteral("\\b(?:systemImage|symbol|icon)\\s*:(.*)$"));
    static const QRegularExpression toast(QStringLiteral("\\bToaster\\.show\\s*\\((.*)$"));
    static const QRegularExpression literal(QStringLiteral("\"([^\"\\\\]*)\"|'([^'\\\\]*)'"));

    SymbolNames names;
    const auto take = [&](const SourceLine &line, const QString &expression) {
        auto it = literal.globalMatch(expression);
        while (it.hasNext()) {
            const auto m = it.next();
            const QString name = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
            if (name.isEmpty())
                continue;
            names.found.append(name);
            if (!Symbols::contains(name))
                names.unknown.append(where(line) + QStringLiteral(": \"") + name + QLatin1Char('"'));
        }
    };

    int depth = 0; // brace depth inside the innermost CYIcon block, 0 outside
    for (const SourceLine &line : lines) {
        const QString text = code(line.text);
        qsizetype from = 0;
        if (depth == 0) {
            const auto start = iconStart.match(text);
            if (start.hasMatch()) {
                depth = 1;
                from = start.capturedEnd();
            }
        }
        if (depth > 0) {
            // The CYIcon's own bindings are those at its first level; a one-line block ends at
            // its closing brace.
            QString inside = text.mid(from);
            int level = depth;
            qsizetype end = inside.size();
            for (qsizetype i = 0; i < inside.size(); ++i) {
                if (inside.at(i) == QLatin1Char('{'))
                    ++level;
                else if (inside.at(i) == QLatin1Char('}') && --level == 0) {
                    end = i;
                    break;
                }
            }
            if (depth == 1) {
                // Only what stands before a nested object belongs to the CYIcon itself.
                const qsizetype nested = inside.indexOf(QLatin1Char('{'));
                const auto name = nameBinding.match(inside.left(nested >= 0 ? qMin(nested, end) : end));
                if (name.hasMatch())
                    take(line, name.captured(1).section(QLatin1Char(';'), 0, 0));
            }
            depth = level;
        }
        const auto symbol = symbolBinding.match(text);
        if (symbol.hasMatch())
            take(line, symbol.captured(1).section(QLatin1Char(';'), 0, 0));
        const auto shown = toast.match(text);
        if (shown.hasMatch())
            take(line, secondArgument(shown.captured(1)));
    }
    return names;
}

// The lines of the application's QML, less the files and folders `notYetMoved` names (those still
// to be moved onto a scale). The gallery's pages are not the application; the platform's dialogs
// lie below the design system.
QList<SourceLine> applicationLines(const QStringList &notYetMoved)
{
    QList<SourceLine> lines;
    for (const SourceLine &line : qmlLines()) {
        const auto named = [&](const QString &name) { return line.file.startsWith(name); };
        if (!line.file.startsWith(QLatin1String("tests/")) && !line.file.startsWith(QLatin1String("Rovudova/Platform/"))
            && std::none_of(notYetMoved.cbegin(), notYetMoved.cend(), named))
            lines.append(line);
    }
    return lines;
}

// Whether the number `m` found in `expression` is 0, 1 or a factor (next to * or /), which the
// scales leave as they are: no gap, a hairline, half a width, twice a step.
bool isFactorOrZero(const QString &expression, const QRegularExpressionMatch &m)
{
    if (m.captured() == QLatin1String("0") || m.captured() == QLatin1String("1"))
        return true;
    const QString before = expression.left(m.capturedStart()).trimmed();
    const QString after = expression.mid(m.capturedEnd()).trimmed();
    return before.endsWith(QLatin1Char('*')) || before.endsWith(QLatin1Char('/')) || after.startsWith(QLatin1Char('*'));
}

// The lines whose gap (spacing, padding, margin) is a number rather than a step of CYSpacing or
// a value worked out from what it lines up with. 0 and 1 are no gap and a hairline, and a
// number next to * or / is a factor. A gap that is none of these says why on its line with
// "// one-off: …".
QStringList gapLiterals(const QList<SourceLine> &lines)
{
    static const QRegularExpression gapBinding(QStringLiteral(
        "(?:^|[{;])\\s*(?:readonly\\s+)?(?:property\\s+\\w+\\s+)?(?:[A-Za-z]+\\.)*"
        "(?:spacing|rowSpacing|columnSpacing|padding|[a-zA-Z]+Padding|margins|[a-zA-Z]+Margin)\\s*:([^;]*)"));
    static const QRegularExpression number(QStringLiteral("(?<![\\w.])\\d+(?:\\.\\d+)?(?![\\w.])"));
    QStringList found;
    for (const SourceLine &line : lines) {
        if (line.text.contains(QLatin1String("// one-off")))
            continue;
        bool literal = false;
        auto bindings = gapBinding.globalMatch(code(line.text));
        while (bindings.hasNext() && !literal) {
            const QString expression = bindings.next().captured(1);
            auto numbers = number.globalMatch(expression);
            while (numbers.hasNext() && !literal) {
                const auto m = numbers.next();
                literal = !isFactorOrZero(expression, m);
            }
        }
        if (literal)
            found.append(where(line) + QStringLiteral(": ") + line.text.trimmed());
    }
    return found;
}

// The lines that give a control (a button, a chip, a row of a menu, a pill, a chooser, a switch)
// a height written as a number rather than a CYControl height. The object a binding belongs to
// is the innermost one open before its line; 0, 1 and factors are left, as for gaps.
QStringList controlHeightLiterals(const QList<SourceLine> &lines)
{
    static const QStringList controls{
        QStringLiteral("T.AbstractButton"), QStringLiteral("T.Button"), QStringLiteral("T.Control"),
        QStringLiteral("CYCopyButton"), QStringLiteral("CYPlainButton"), QStringLiteral("CYChip"),
        QStringLiteral("CYHoverRow"), QStringLiteral("CYPopMenu"), QStringLiteral("CYRowsMenu"),
        QStringLiteral("CYPillButton"), QStringLiteral("CYChooserFace"), QStringLiteral("CYSegmented"),
        QStringLiteral("CYSwitch"), QStringLiteral("CYNoticeButton"), QStringLiteral("CYCheckBox"),
        QStringLiteral("CYSelect"), QStringLiteral("CYDateField")};
    static const QRegularExpression opener(QStringLiteral("(?:component\\s+\\w+\\s*:\\s*)?([A-Z]\\w*(?:\\.[A-Z]\\w*)?)\\s*\\{$"));
    static const QRegularExpression heightBinding(QStringLiteral(
        "(?:^|[{;])\\s*(?:Layout\\.)?(?:implicitHeight|height|preferredHeight|minimumHeight)\\s*:([^;{]*)"));
    static const QRegularExpression number(QStringLiteral("(?<![\\w.])\\d+(?:\\.\\d+)?(?![\\w.])"));
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|'[^']*'"));
    QStringList found;
    QStringList open; // the type of each object open at the line, innermost last ("" for a block)
    QString file;
    for (const SourceLine &line : lines) {
        if (line.file != file) {
            file = line.file;
            open.clear();
        }
        QString text = code(line.text);
        text.replace(quoted, QStringLiteral("\"\""));
        const qsizetype brace = text.indexOf(QLatin1Char('{'));
        if (!open.isEmpty() && controls.contains(open.last()) && !line.text.contains(QLatin1String("// one-off"))) {
            auto bindings = heightBinding.globalMatch(brace < 0 ? text : QString());
            bool literal = false;
            while (bindings.hasNext() && !literal) {
                const QString expression = bindings.next().captured(1);
                auto numbers = number.globalMatch(expression);
                while (numbers.hasNext() && !literal)
                    literal = !isFactorOrZero(expression, numbers.next());
            }
            if (literal)
                found.append(where(line) + QStringLiteral(": ") + line.text.trimmed());
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('{')) {
                const auto type = opener.match(text.left(i + 1));
                open.append(type.hasMatch() ? type.captured(1) : QString());
            } else if (text.at(i) == QLatin1Char('}') && !open.isEmpty()) {
                open.removeLast();
            }
        }
    }
    return found;
}

} // namespace

class TestQmlSources : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sourcesAreFound();
    void scannerFindsSymbolNames();
    void everySymbolNameIsInTheTable();
    void textIsDrawnOnlyByCYText();
    void noShaderEffects();
    void fontsAndColoursComeFromTokens();
    void typeStylesAndRadiiComeFromTokens();
    void gapLiteralsAreFound_data();
    void gapLiteralsAreFound();
    void spacingsComeFromTheScale();
    void controlHeightLiteralsAreFound_data();
    void controlHeightLiteralsAreFound();
    void controlHeightsComeFromTokens();
};

void TestQmlSources::sourcesAreFound()
{
    const QList<SourceLine> lines = qmlLines();
    const auto has = [&](const QString &file) {
        return std::any_of(lines.begin(), lines.end(), [&](const SourceLine &l) { return l.file == file; });
    };
    QVERIFY(has(QStringLiteral("Rovudova/DesignSystem/CYText.qml")));
    QVERIFY(has(QStringLiteral("tests/DesignSystem/Gallery/IconsPage.qml")));
}

void TestQmlSources::scannerFindsSymbolNames()
{
    const QList<SourceLine> lines{
        {QStringLiteral("a.qml"), 1, QStringLiteral("Row {")},
        {QStringLiteral("a.qml"), 2, QStringLiteral("    CYIcon { name: done ? \"checkmark\" : \"curlybraces\"; size: 11 }")},
        {QStringLiteral("a.qml"), 3, QStringLiteral("    CYIcon {")},
        {QStringLiteral("a.qml"), 4, QStringLiteral("        name: 'no.such.symbol'")},
        {QStringLiteral("a.qml"), 5, QStringLiteral("        Item { property string name: \"not a symbol\" }")},
        {QStringLiteral("a.qml"), 6, QStringLiteral("    }")},
        {QStringLiteral("a.qml"), 7, QStringLiteral("    property string name: \"free text\"")},
        {QStringLiteral("a.qml"), 8, QStringLiteral("    CYIconButton { systemImage: \"trash\" }")},
        {QStringLiteral("a.qml"), 9, QStringLiteral("    onClicked: Toaster.show(qsTr(\"Đã xoá, %@\"), \"xmark.bin\")")},
        {QStringLiteral("a.qml"), 10, QStringLiteral("    onPressed: Toaster.show(text, ok ? \"lock.fill\" : \"person.2.slash\"); other(\"x\")")},
        {QStringLiteral("a.qml"), 11, QStringLiteral("}")},
    };
    const SymbolNames names = symbolNames(lines);
    QCOMPARE(names.found, QStringList({QStringLiteral("checkmark"), QStringLiteral("curlybraces"), QStringLiteral("no.such.symbol"),
                                       QStringLiteral("trash"), QStringLiteral("xmark.bin"), QStringLiteral("lock.fill"),
                                       QStringLiteral("person.2.slash")}));
    QCOMPARE(names.unknown, QStringList({QStringLiteral("a.qml:4: \"no.such.symbol\""), QStringLiteral("a.qml:9: \"xmark.bin\"")}));
}

void TestQmlSources::everySymbolNameIsInTheTable()
{
    const SymbolNames names = symbolNames(qmlLines());
    QVERIFY2(names.unknown.isEmpty(), qPrintable(QStringLiteral("symbol names missing from Resources/Symbols/symbols.txt:\n  ")
                                                 + names.unknown.join(QStringLiteral("\n  "))));
}

void TestQmlSources::textIsDrawnOnlyByCYText()
{
    // A bare Text or Label reads markup by default; CYText is always plain. CYMarkedText reads
    // only the markup that MarkedText makes after escaping everything else.
    const QStringList textItems{QStringLiteral("Rovudova/DesignSystem/CYText.qml"),
                                QStringLiteral("Rovudova/DesignSystem/CYMarkedText.qml"),
                                QStringLiteral("Rovudova/DesignSystem/CYSelectableText.qml")};
    const QStringList bare = violations(QRegularExpression(QStringLiteral("(^|[^\\w.])(?:T\\.)?(?:Text|Label)\\s*\\{")), textItems);
    QVERIFY2(bare.isEmpty(), qPrintable(QStringLiteral("use CYText:\n  ") + bare.join(QStringLiteral("\n  "))));
    const QStringList formats = violations(QRegularExpression(QStringLiteral("\\btextFormat\\s*:")), textItems);
    QVERIFY2(formats.isEmpty(), qPrintable(QStringLiteral("texts stay plain:\n  ") + formats.join(QStringLiteral("\n  "))));
}

void TestQmlSources::noShaderEffects()
{
    // The software scene graph draws no shaders: shadows, dimming and clips are items or paint.
    const QStringList found = violations(QRegularExpression(
        QStringLiteral("\\bShaderEffect\\b|\\bMultiEffect\\b|\\blayer\\.effect\\b|\\bQt5Compat\\b|GraphicalEffects")));
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("shader effects:\n  ") + found.join(QStringLiteral("\n  "))));
}

void TestQmlSources::fontsAndColoursComeFromTokens()
{
    const QStringList fonts = violations(QRegularExpression(QStringLiteral("\\bpointSize\\b|\\bfont\\.family\\b|\\bfamily\\s*:")));
    QVERIFY2(fonts.isEmpty(), qPrintable(QStringLiteral("fonts come from CYFont, sized in pixels:\n  ") + fonts.join(QStringLiteral("\n  "))));
    // A fixed colour that a Part gives is marked "// fixed colour" on its line.
    const QStringList colours = violations(
        QRegularExpression(QStringLiteral("\"#[0-9a-fA-F]{3,8}\"|\\bQt\\.(?:rgba|hsla|hsva|rgb)\\s*\\(|\\w*[cC]olor\\s*:\\s*\"(?!transparent\")")),
        {}, QStringLiteral("// fixed colour"));
    QVERIFY2(colours.isEmpty(), qPrintable(QStringLiteral("colours come from CYColor:\n  ") + colours.join(QStringLiteral("\n  "))));
}

void TestQmlSources::typeStylesAndRadiiComeFromTokens()
{
    // The application's QML names a style of the type scale and a radius of CYRadius's scale (or
    // half its own size, for a capsule or a circle). A one-off drawing that needs its own (a
    // wordmark, a letter sized to its tile) says so with "// one-off" on its line. The gallery's
    // specimen pages are not the application.
    QStringList gallery;
    for (const SourceLine &line : qmlLines()) {
        if (line.file.startsWith(QLatin1String("tests/")) && !gallery.contains(line.file))
            gallery.append(line.file);
    }
    const QString marker = QStringLiteral("// one-off");
    const QStringList fonts = violations(QRegularExpression(QStringLiteral("\\bCYFont\\.(?:appText|display|mono)\\s*\\(")), gallery, marker);
    QVERIFY2(fonts.isEmpty(), qPrintable(QStringLiteral("name a CYFont style:\n  ") + fonts.join(QStringLiteral("\n  "))));
    const QStringList radii = violations(QRegularExpression(QStringLiteral("\\b(?:r|[a-zA-Z]+R)adius\\s*:\\s*[0-9.]*[1-9]")), gallery, marker);
    QVERIFY2(radii.isEmpty(), qPrintable(QStringLiteral("take a CYRadius:\n  ") + radii.join(QStringLiteral("\n  "))));
}

void TestQmlSources::gapLiteralsAreFound_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("found");
    QTest::newRow("spacing") << QStringLiteral("        spacing: 8") << true;
    QTest::newRow("attached margin") << QStringLiteral("    Layout.leftMargin: 48") << true;
    QTest::newRow("in a condition") << QStringLiteral("    horizontalPadding: compact ? 14 : CYSpacing.xxxl") << true;
    QTest::newRow("in a sum") << QStringLiteral("    anchors.topMargin: back.height + 4") << true;
    QTest::newRow("one-line object") << QStringLiteral("    Row { x: 4; spacing: 6 }") << true;
    QTest::newRow("declared") << QStringLiteral("    readonly property real sidePadding: wide ? 28 : 18") << true;
    QTest::newRow("a step") << QStringLiteral("        spacing: CYSpacing.sm") << false;
    QTest::newRow("none") << QStringLiteral("        padding: 0") << false;
    QTest::newRow("hairline") << QStringLiteral("        spacing: 1") << false;
    QTest::newRow("factor") << QStringLiteral("    leftPadding: Math.round(size * 1.2) + CYSpacing.xs") << false;
    QTest::newRow("halved") << QStringLiteral("    horizontalPadding: (width - maxWidth) / 2") << false;
    QTest::newRow("not a gap") << QStringLiteral("    y: shown ? topMargin : -height - 8") << false;
    QTest::newRow("one-off") << QStringLiteral("    Layout.topMargin: 120 // one-off: the empty state") << false;
    QTest::newRow("in a comment") << QStringLiteral("    // spacing: 8 was too wide") << false;
    QTest::newRow("twice a step") << QStringLiteral("    implicitHeight: line.implicitHeight; padding: 2 * CYSpacing.md") << false;
}

void TestQmlSources::gapLiteralsAreFound()
{
    QFETCH(QString, line);
    QFETCH(bool, found);
    QCOMPARE(gapLiterals({{QStringLiteral("a.qml"), 1, line}}).size(), found ? 1 : 0);
}

void TestQmlSources::spacingsComeFromTheScale()
{
    // The files still to be moved onto the scale.
    const QStringList notYetMoved{
        QStringLiteral("Rovudova/Screens/Vault/EditorFieldsSection.qml"),
        QStringLiteral("Rovudova/Screens/Vault/EditorKindSection.qml"),
        QStringLiteral("Rovudova/Screens/Vault/EditorNoteSection.qml"),
        QStringLiteral("Rovudova/Screens/Vault/EditorRotationSection.qml"),
        QStringLiteral("Rovudova/Screens/Vault/SecretEditorView.qml"),
    };
    const QStringList found = gapLiterals(applicationLines(notYetMoved));
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("take a CYSpacing step:\n  ") + found.join(QStringLiteral("\n  "))));
}

void TestQmlSources::controlHeightLiteralsAreFound_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("found");
    QTest::newRow("a chip") << QStringLiteral("CYChip {\n    implicitHeight: 32\n}") << true;
    QTest::newRow("a token") << QStringLiteral("CYChip {\n    implicitHeight: CYControl.chip\n}") << false;
    QTest::newRow("a row declared") << QStringLiteral("component OptionRow: CYHoverRow {\n    height: 36\n}") << true;
    QTest::newRow("in a condition")
        << QStringLiteral("T.Button {\n    implicitHeight: Math.max(compact ? 40 : 52, implicitContentHeight)\n}") << true;
    QTest::newRow("a drawing inside a control")
        << QStringLiteral("CYChip {\n    contentItem: Item {\n        implicitHeight: 32\n    }\n}") << false;
    QTest::newRow("after the inner object")
        << QStringLiteral("CYChip {\n    contentItem: Item { width: 4 }\n    implicitHeight: 32\n}") << true;
    QTest::newRow("a drawing") << QStringLiteral("Rectangle {\n    implicitHeight: 36\n}") << false;
    QTest::newRow("padded") << QStringLiteral("T.AbstractButton {\n    implicitHeight: line.implicitHeight + 2 * CYSpacing.md\n}") << false;
    QTest::newRow("one-off") << QStringLiteral("T.AbstractButton {\n    implicitHeight: 30 // one-off: square\n}") << false;
}

void TestQmlSources::controlHeightLiteralsAreFound()
{
    QFETCH(QString, source);
    QFETCH(bool, found);
    QList<SourceLine> lines;
    const QStringList text = source.split(QLatin1Char('\n'));
    for (int i = 0; i < text.size(); ++i)
        lines.append({QStringLiteral("a.qml"), i + 1, text.at(i)});
    QCOMPARE(controlHeightLiterals(lines).size(), found ? 1 : 0);
}

void TestQmlSources::controlHeightsComeFromTokens()
{
    // The files still to be moved onto the heights.
    const QStringList notYetMoved{
        QStringLiteral("Rovudova/Screens/Vault/EditorKindSection.qml"),
    };
    const QStringList found = controlHeightLiterals(applicationLines(notYetMoved));
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("take a CYControl height:\n  ") + found.join(QStringLiteral("\n  "))));
}

QTEST_GUILESS_MAIN(TestQmlSources)
#include "tst_qmlsources.moc"
