/*
 * Checks the text that cloudErrorMessage gives for an exception pointer, in Vietnamese and in
 * English. message_data() fills a table of language, error and expected text, and message() runs
 * once per row, switching the language before it asks for the text. The rows cover cloud codes
 * with a wording of their own, cloud codes that keep the error's own description, other
 * exceptions, a thrown non-exception and a null pointer.
 */
#include "Cloud/CloudTypes.h"
#include "Core/AppLanguage.h"
#include "Support/LocalizedError.h"
#include "Sync/CloudErrorMessage.h"

#include <QTest>

#include <stdexcept>

// Lets an exception pointer be a test data column. The macro specializes a Qt template, so it has
// to stay outside the namespaces.
Q_DECLARE_METATYPE(std::exception_ptr)

using namespace Qt::StringLiterals;

namespace {

// Stands for a service's own failure (the team service's errors derive the same way).
class ServiceError final : public std::exception, public LocalizedError {
public:
    // Differs from what(), so the service rows can tell which of the two texts was taken.
    QString localizedDescription() const override { return u"Cần đăng nhập đám mây để dùng kho nhóm"_s; }
    const char *what() const noexcept override { return "service error: noAccount"; }
};

std::exception_ptr cloud(int code) { return std::make_exception_ptr(ck::CloudError(ck::ErrorCode(code), u"detail"_s)); }

} // namespace

class TestCloudErrorMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void message_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("expected");

        const QString network = u"Không có mạng. Thử lại sau."_s;
        const QString settingUp = u"Đám mây của Rovudova đang được thiết lập. Thử lại sau ít phút."_s;
        const QString gone = u"Nhóm không còn tồn tại hoặc bạn không còn trong nhóm"_s;
        const QString otherAccount = u"Lời mời này dành cho tài khoản khác. Mở link bằng email / số điện thoại được mời."_s;
        // Several codes share one wording: 3 and 4 the network text, 5, 12 and 15 the setting-up
        // text, 11 and 26 the missing team. Each entry becomes two rows, so code 3 gives "code 3
        // vi" and "code 3 en".
        const struct { int code; QString vi, en; } mapped[] = {
            {3, network, u"No network. Try again later."_s},
            {4, network, u"No network. Try again later."_s},
            {5, settingUp, u"Rovudova's cloud is being set up. Try again in a few minutes."_s},
            {12, settingUp, u"Rovudova's cloud is being set up. Try again in a few minutes."_s},
            {15, settingUp, u"Rovudova's cloud is being set up. Try again in a few minutes."_s},
            {9, u"Cần đăng nhập đám mây để dùng kho nhóm"_s, u"Sign in to the cloud to use team vaults"_s},
            {10, u"Bạn không có quyền làm việc này trong nhóm"_s, u"You don't have permission to do this in the team"_s},
            {11, gone, u"The team no longer exists or you are no longer in it"_s},
            {26, gone, u"The team no longer exists or you are no longer in it"_s},
            {25, u"Đám mây của chủ nhóm đã hết dung lượng"_s, u"The team owner's cloud storage is full"_s},
            {33, otherAccount, u"This invitation is for another account. Open the link with the invited email / phone number."_s},
        };
        for (const auto &m : mapped) {
            QTest::addRow("code %d vi", m.code) << u"vi"_s << cloud(m.code) << m.vi;
            QTest::addRow("code %d en", m.code) << u"en"_s << cloud(m.code) << m.en;
        }

        // Unmapped codes speak for themselves, in the chosen language of their own table;
        // a partial failure is never worded by the codes inside it.
        for (const int code : {2, 6, 14, 28, 34}) {
            for (const QString &language : {u"vi"_s, u"en"_s}) {
                // The expected text is worded while the rows are built, so the language must be
                // active here already, before message() runs.
                LanguageSwitcher switcher;
                switcher.activate(language);
                // The expected error is built without the detail that cloud() adds, so a match
                // also shows that the detail does not change the text.
                QTest::addRow("code %d %s", code, qPrintable(language))
                    << language << cloud(code) << ck::CloudError(ck::ErrorCode(code)).localizedDescription();
            }
        }

        // Another error's own text is passed on as it stands, in either language.
        for (const QString &language : {u"vi"_s, u"en"_s}) {
            QTest::addRow("service error %s", qPrintable(language))
                << language << std::make_exception_ptr(ServiceError()) << u"Cần đăng nhập đám mây để dùng kho nhóm"_s;
            QTest::addRow("std exception %s", qPrintable(language))
                << language << std::make_exception_ptr(std::runtime_error("Ổ đĩa đầy")) << u"Ổ đĩa đầy"_s;
        }
        // An int has no what() to read, so the general text is expected.
        QTest::newRow("not an exception") << u"vi"_s << std::make_exception_ptr(42) << u"Đã xảy ra lỗi không rõ nguyên nhân"_s;
        // A null pointer must not be rethrown, so it needs its own way to the same general text.
        QTest::newRow("no error") << u"en"_s << std::exception_ptr() << u"An unknown error occurred"_s;
    }

    void message()
    {
        QFETCH(QString, language);
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, expected);
        LanguageSwitcher switcher;
        switcher.activate(language);
        QCOMPARE(cloudErrorMessage(error), expected);
    }
};

QTEST_GUILESS_MAIN(TestCloudErrorMessage)
#include "tst_clouderrormessage.moc"
