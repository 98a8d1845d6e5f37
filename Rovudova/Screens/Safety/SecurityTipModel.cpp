/*
 * Keeps a position in a fixed table of tips and hands the tips to QML as maps. The table is built
 * anew at each call of tips(), so its texts follow the language chosen at that moment and a switch
 * needs only notifications. Both the first position and each shuffle go through draw(), which
 * folds the number into the table's range. Whoever moves the position emits indexChanged alone,
 * since that signal is wired to tipChanged.
 */
#include "Screens/Safety/SecurityTipModel.h"

#include "Core/AppLanguage.h"
#include "DesignSystem/CYStyles.h"
#include "Support/Localization.h"

#include <QRandomGenerator>

SecurityTipModel::SecurityTipModel(std::function<int(int)> draw, LanguageSwitcher *language, QObject *parent)
    : QObject(parent)
    , m_draw(std::move(draw))
{
    // The fallback must be in place before the first draw below, because calling an empty
    // std::function throws.
    if (!m_draw)
        m_draw = [](int n) { return int(QRandomGenerator::system()->bounded(n)); };
    // The parameter hides the method of the same name and has been moved from, hence this->.
    m_index = this->draw();
    connect(this, &SecurityTipModel::indexChanged, this, &SecurityTipModel::tipChanged);
    if (language) {
        // A switch rewords the tips but leaves the position, so indexChanged stays silent.
        connect(language, &LanguageSwitcher::languageChanged, this, &SecurityTipModel::tipChanged);
        connect(language, &LanguageSwitcher::languageChanged, this, &SecurityTipModel::textsChanged);
    }
}

QList<SecurityTipModel::Tip> SecurityTipModel::tips()
{
    // The number of rows must equal count: draw() reduces by count, and tip() reads the row
    // without a check of its own.
    return {
        {QStringLiteral("bubble.left.and.exclamationmark.bubble.right.fill"), Tr::tr("Đừng dán key vào chat với AI"),
         Tr::tr("Lịch sử chat được lưu thành tệp trên máy và thường đồng bộ lên cloud của agent. Dán vào là key đã lộ."),
         CYCardStyle::Danger},
        {QStringLiteral("checkmark.shield.fill"), Tr::tr("Để agent dùng key mà không thấy key"),
         Tr::tr("Bảo agent chạy `cy run OPENAI_API_KEY -- npm run dev`. Key đi thẳng vào tiến trình, chat chỉ có tên biến."),
         CYCardStyle::Mint},
        {QStringLiteral("arrow.triangle.2.circlepath"), Tr::tr("Key lộ rồi? Rotate ngay"),
         Tr::tr("Tạo key mới ở trang nhà cung cấp, dán vào Rovudova, rồi **thu hồi key cũ** — chỉ đổi trong app thì key cũ vẫn dùng được."),
         CYCardStyle::Sand},
        {QStringLiteral("calendar.badge.clock"), Tr::tr("Nhắc rotate định kỳ"),
         Tr::tr("Đặt nhắc 90 ngày cho key production và thanh toán. Key từng lộ mà không ai biết cũng hết tác dụng."),
         CYCardStyle::Sky},
        {QStringLiteral("square.on.square.dashed"), Tr::tr("Mỗi dự án một key"),
         Tr::tr("Dùng chung một key cho nhiều nơi: lộ một chỗ là lộ tất cả, và khó biết rotate thì hỏng chỗ nào."),
         CYCardStyle::Lilac},
        {QStringLiteral("lock.doc.fill"), Tr::tr("`.env` không bao giờ lên git"),
         Tr::tr("Thêm `.env*` vào `.gitignore`. Cần .env cho máy dev? `cy env NAME > .env.local` rồi xoá khi xong."),
         CYCardStyle::Sky},
        {QStringLiteral("slider.horizontal.below.square.and.square.filled"), Tr::tr("Cấp quyền tối thiểu"),
         Tr::tr("Tạo token chỉ với quyền cần dùng (read-only nếu được) và đặt ngày hết hạn. Lộ thì thiệt hại nhỏ."),
         CYCardStyle::Mint},
        {QStringLiteral("terminal.fill"), Tr::tr("Cẩn thận lịch sử shell"),
         Tr::tr("`export KEY=…` gõ trong terminal nằm lại trong `~/.zsh_history`. Thêm dấu cách ở đầu lệnh hoặc dùng `cy run`."),
         CYCardStyle::Sand},
    };
}

int SecurityTipModel::draw()
{
    // A source that answers outside the range must not leave the table.
    const int a = m_draw(count);
    // C++ keeps the sign in %, so one reduction is not enough: -3 gives -3, then 5; 11 gives 3,
    // then 11, then 3 again.
    return ((a % count) + count) % count;
}

namespace {

QVariantMap tipMap(int index, const SecurityTipModel::Tip &tip)
{
    return {{QStringLiteral("index"), index},
            {QStringLiteral("icon"), tip.icon},
            {QStringLiteral("title"), tip.title},
            {QStringLiteral("body"), tip.body},
            {QStringLiteral("style"), tip.style}};
}

} // namespace

QVariantMap SecurityTipModel::tip() const { return tipMap(m_index, tips().at(m_index)); }

QVariantList SecurityTipModel::allTips() const
{
    const QList<Tip> all = tips();
    QVariantList out;
    for (int i = 0; i < all.size(); ++i)
        out.append(tipMap(i, all[i]));
    return out;
}

void SecurityTipModel::shuffle()
{
    int a = draw();
    // With tip 7 shown, drawing 7 wraps round to 0. Under a uniform draw the following tip thus
    // comes up in 2 of 8 cases, the other five or six in 1 of 8 each.
    if (a == m_index)
        a = (a + 1) % count;
    m_index = a;
    Q_EMIT indexChanged();
}

void SecurityTipModel::hide()
{
    // Nothing sets the flag back, so hiddenChanged is emitted at most once per model.
    if (m_hidden)
        return;
    m_hidden = true;
    Q_EMIT hiddenChanged();
}
