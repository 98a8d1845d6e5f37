/*
 * Derives what the tray displays from a TrayState, keeping nothing between calls. level() ranks
 * the counts and the disk into one status, and label() puts that status into words. entries()
 * reads the same state on its own and returns a fixed list of actions, so conditions alter only an
 * entry's text, visibility or enabling.
 */
#include "App/TrayMenu.h"

#include "Support/Localization.h"

namespace TrayMenu {

StatusLevel level(const TrayState &state)
{
    // Tested first so that it outranks the rest: one alert beside three warnings gives alert, not
    // warn.
    if (state.alertCount >= 1)
        return StatusLevel::alert;
    if (state.warnCount > 0 || state.suggestionCount > 0 || (state.disk && state.disk->isLow))
        return StatusLevel::warn;
    return StatusLevel::ok;
}

QString label(StatusLevel level)
{
    switch (level) {
    case StatusLevel::alert:
        return Tr::tr("Rovudova: có key bị lộ");
    case StatusLevel::warn:
        return Tr::tr("Rovudova: cần chú ý");
    case StatusLevel::ok:
        break;
    }
    return Tr::tr("Rovudova: an toàn");
}

QList<TrayEntry> entries(const TrayState &state, const QLocale &locale)
{
    const bool scanning = state.scan && state.scan->isScanning;
    const bool canScan = state.scan && state.scan->hasAccess && !state.scan->isScanning;
    const bool lowDisk = state.disk && state.disk->isLow;
    // SI units count in thousands: 1,500,000,000 bytes reads as 1.5 GB in an English locale.
    const QString freeSpace = state.disk ? locale.formattedDataSize(state.disk->available, 1, QLocale::DataSizeSIFormat)
                                         : QString();
    // The flags fill TrayEntry's members by position (visible, enabled, separator), so swapping
    // those members would still compile but change the menu.
    return {
        {TrayAction::QuickSaveFromClipboard, Tr::text("Lưu nhanh từ clipboard  %@", QString::fromLatin1(hotKeyText))},
        {TrayAction::GeneratePassword, Tr::tr("Tạo mật khẩu mạnh")},
        {TrayAction::OpenMainWindow, Tr::tr("Mở Rovudova")},
        {TrayAction::FirstSeparator, {}, true, true, true},
        {TrayAction::Exposed, Tr::text("⚠︎ %lld key bị lộ — cần rotate", qlonglong(state.alertCount)), state.alertCount >= 1},
        {TrayAction::Unsaved, Tr::text("💡 %lld key chưa lưu", qlonglong(state.suggestionCount)),
         state.suggestionCount > 0},
        {TrayAction::LowDisk, Tr::text("💾 Ổ đĩa sắp đầy — còn %@", freeSpace), lowDisk},
        {TrayAction::Scan, scanning ? Tr::tr("Đang quét…") : Tr::tr("Quét lịch sử AI agent"), true, canScan},
        {TrayAction::SecondSeparator, {}, true, true, true},
        {TrayAction::Lock, state.locked ? Tr::tr("Đang khoá") : Tr::tr("Khoá ngay"), true, !state.locked},
        {TrayAction::Quit, Tr::tr("Thoát Rovudova"), true, true, false, QStringLiteral("Ctrl+Q")},
    };
}

} // namespace TrayMenu
