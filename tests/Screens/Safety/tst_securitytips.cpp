/*
 * Checks the security tip model and the markup of its texts. Scripted integers replace the model's
 * random source, so a start or a shuffle can be tested for each possible draw instead of by
 * sampling. The first integer a model takes picks its starting tip, and the next one feeds a
 * shuffle. The remaining tests pin the tip table's order and styles, then run each text through
 * MarkedText in Vietnamese and in English.
 */
#include "Core/AppLanguage.h"
#include "DesignSystem/CYStyles.h"
#include "DesignSystem/MarkedText.h"
#include "Screens/Safety/SecurityTipModel.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A source that answers the given integers in turn.
std::function<int(int)> answers(QList<int> values)
{
    // The queue is shared because a std::function may be copied: all copies then take from one
    // sequence instead of each restarting it.
    auto queue = std::make_shared<QList<int>>(std::move(values));
    return [queue](int n) {
        Q_ASSERT(n == SecurityTipModel::count);
        // Once the script runs out the answer is 0, as takeFirst needs a non-empty list.
        return queue->isEmpty() ? 0 : queue->takeFirst();
    };
}

} // namespace

class TestSecurityTips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startIsTheFirstDraw();
    void shuffleNeverRepeatsAndFavoursTheSuccessor();
    void hideLastsAsLongAsTheModel();
    void table();
    void marksRender_data();
    void marksRender();
};

void TestSecurityTips::startIsTheFirstDraw()
{
    for (int draw = 0; draw < SecurityTipModel::count; ++draw) {
        SecurityTipModel model(answers({draw}));
        QCOMPARE(model.index(), draw);
        QCOMPARE(model.tip().value(u"index"_s).toInt(), draw);
        QVERIFY(!model.hidden());
    }
    // The application's own source stays within the table.
    for (int i = 0; i < 50; ++i) {
        // Built without a script, so only the range can be checked, not a particular index.
        SecurityTipModel model;
        QVERIFY(model.index() >= 0 && model.index() < SecurityTipModel::count);
    }
}

void TestSecurityTips::shuffleNeverRepeatsAndFavoursTheSuccessor()
{
    for (int index = 0; index < SecurityTipModel::count; ++index) {
        QList<int> outcomes(SecurityTipModel::count, 0);
        for (int draw = 0; draw < SecurityTipModel::count; ++draw) {
            // The first answer fixes the starting tip, the second is the draw that shuffle uses.
            SecurityTipModel model(answers({index, draw}));
            QSignalSpy changed(&model, &SecurityTipModel::indexChanged);
            model.shuffle();
            // Holds for a draw equal to the current index too: the tip still changes, and is
            // announced once.
            QCOMPARE(changed.count(), 1);
            QVERIFY2(model.index() != index, qPrintable(u"index %1, draw %2"_s.arg(index).arg(draw)));
            QVERIFY(model.index() >= 0 && model.index() < SecurityTipModel::count);
            ++outcomes[model.index()];
        }
        // Over the eight equally likely draws: the successor twice, every other tip once.
        for (int tip = 0; tip < SecurityTipModel::count; ++tip) {
            // The modulo wraps the last tip round to the first: from index 7 of 8, tip 0 is
            // expected twice, tip 7 never and tips 1 to 6 once each.
            const int expected = tip == index ? 0 : tip == (index + 1) % SecurityTipModel::count ? 2 : 1;
            QVERIFY2(outcomes[tip] == expected, qPrintable(u"index %1, tip %2: %3"_s.arg(index).arg(tip).arg(outcomes[tip])));
        }
    }
}

void TestSecurityTips::hideLastsAsLongAsTheModel()
{
    // 3 is the start and 5 serves the shuffle below; 6 is left over.
    SecurityTipModel model(answers({3, 5, 6}));
    QSignalSpy hidden(&model, &SecurityTipModel::hiddenChanged);
    model.hide();
    // Hiding again is no change, so the signal count stays at one.
    model.hide();
    QVERIFY(model.hidden());
    QCOMPARE(hidden.count(), 1);
    model.shuffle();
    QVERIFY(model.hidden());
    // A new screen makes a new model: the banner shows again.
    SecurityTipModel next(answers({3}));
    QVERIFY(!next.hidden());
}

void TestSecurityTips::table()
{
    const QList<SecurityTipModel::Tip> tips = SecurityTipModel::tips();
    QCOMPARE(tips.size(), SecurityTipModel::count);
    // Styles in table order; a reordered table fails here even if its contents are the same.
    const QList<int> styles{CYCardStyle::Danger, CYCardStyle::Mint, CYCardStyle::Sand, CYCardStyle::Sky,
                            CYCardStyle::Lilac, CYCardStyle::Sky, CYCardStyle::Mint, CYCardStyle::Sand};
    QStringList icons;
    for (int i = 0; i < tips.size(); ++i) {
        QCOMPARE(tips[i].style, styles[i]);
        icons.append(tips[i].icon);
    }
    QCOMPARE(icons.first(), u"bubble.left.and.exclamationmark.bubble.right.fill"_s);
    QCOMPARE(icons.last(), u"terminal.fill"_s);
    // Tips are told apart by their symbols.
    icons.removeDuplicates();
    QCOMPARE(icons.size(), SecurityTipModel::count);
    // A Linux terminal, not a program of that name.
    QVERIFY(tips[7].body.contains(u"gõ trong terminal"_s));
}

void TestSecurityTips::marksRender_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("vi") << u"vi"_s;
    QTest::newRow("en") << u"en"_s;
}

void TestSecurityTips::marksRender()
{
    QFETCH(QString, language);
    LanguageSwitcher switcher;
    switcher.activate(language);
    const QString code = u"<span style=\"font-family:'"_s + MarkedText::monoFamily() + u"'\">"_s;
    // Read after the switch, so that the texts come in the row's language.
    const QList<SecurityTipModel::Tip> tips = SecurityTipModel::tips();
    for (int i = 0; i < tips.size(); ++i) {
        for (const QString &format : {tips[i].title, tips[i].body}) {
            const QString styled = MarkedText::styledText(format);
            // No mark left outside the code, whose content stands as written (".env*").
            QString outsideCode = styled;
            outsideCode.remove(QRegularExpression(u"<span style=[^>]*>[^<]*</span>"_s));
            QVERIFY2(!outsideCode.contains(u'*') && !outsideCode.contains(u'`'), qPrintable(styled));
            // The translation keeps the text's marks: as much code and bold as the source.
            QCOMPARE(styled.count(code), format.count(u'`') / 2);
            // Marks come in pairs: a text with two bold parts has four "**" and must give two <b>
            // tags.
            QCOMPARE(styled.count(u"<b>"_s), format.count(u"**"_s) / 2);
            QCOMPARE(MarkedText::hasCode(styled), format.contains(u'`'));
        }
    }
    // The tips whose texts carry code or bold, in either language.
    QCOMPARE(MarkedText::styledText(tips[1].body).count(code), 1);
    // The loop measures each text against its own marks; these fixed counts also fail when a
    // translation has dropped them.
    QCOMPARE(MarkedText::styledText(tips[2].body).count(u"<b>"_s), 1);
    QCOMPARE(MarkedText::styledText(tips[5].title).count(code), 1);
    QCOMPARE(MarkedText::styledText(tips[5].body).count(code), 3);
    QCOMPARE(MarkedText::styledText(tips[7].body).count(code), 3);
    if (language == u"en"_s)
        QVERIFY(tips[0].title != u"Đừng dán key vào chat với AI"_s);
    // The command must stay untranslated and in one unbroken span, in both languages.
    QVERIFY(MarkedText::styledText(tips[1].body).contains(code + u"cy run OPENAI_API_KEY -- npm run dev</span>"_s));
}

QTEST_MAIN(TestSecurityTips)
#include "tst_securitytips.moc"
