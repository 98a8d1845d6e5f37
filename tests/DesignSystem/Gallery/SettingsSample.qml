import QtQuick
import Rovudova.Design

// What the settings tab's sections read of their model, with made-up values for the gallery.
// The texts are the application's own, looked up in the gallery's language.
QtObject {
    id: sample

    // "off", "idle" (synced 5 minutes ago), "ready" (idle, never synced), "error", "setup"
    // (the store is still being set up), "noAccount", "waiting" (3 keys held), "reconnecting",
    // "problems" (idle, with two keys that do not sync)
    property string sync: "idle"
    // The page's language is the translation's, not the locale's (the gallery switches only the
    // former): English when the application's own table turns a word into English.
    readonly property bool english: qsTranslate("Rovudova", "Đám mây") !== "Đám mây"
    // "ready", "waiting" (for a code) or "signedOut"
    property string account: "ready"
    property int autoLockSeconds: 60
    property int clipboardSeconds: 60
    // The suggestions card: notifications refused (the hint shows).
    property bool notificationsDenied: false
    // The browser section: "stopped", "listening" (two pairings) or "failed".
    property string bridge: "listening"

    readonly property bool requireUnlock: true
    readonly property bool clearAfterQuickSave: true
    readonly property bool cloudSync: sync !== "off"
    readonly property string lockTitle: L10n.fill(qsTranslate("Rovudova", "Khoá bằng %@"),
                                                  [qsTranslate("Rovudova", "mật khẩu máy tính")])
    readonly property var autoLockOptions: [0, 60, 300, 900]
    readonly property var autoLockTitles: [qsTranslate("Rovudova", "Ngay"),
        L10n.fill(qsTranslate("Rovudova", "%lld phút"), [1]), L10n.fill(qsTranslate("Rovudova", "%lld phút"), [5]),
        L10n.fill(qsTranslate("Rovudova", "%lld phút"), [15])]
    readonly property var clipboardOptions: [30, 60, 120]
    readonly property var clipboardTitles: [L10n.fill(qsTranslate("Rovudova", "%lld giây"), [30]),
        L10n.fill(qsTranslate("Rovudova", "%lld giây"), [60]), L10n.fill(qsTranslate("Rovudova", "%lld giây"), [120])]

    readonly property string syncStatusText: {
        switch (sync) {
        case "off": return qsTranslate("Rovudova", "Đang tắt — chỉ lưu trên máy này")
        case "ready": return qsTranslate("Rovudova", "Sẵn sàng")
        case "error": return L10n.fill(qsTranslate("Rovudova", "Lỗi: %@"), ["Không kết nối được kho đám mây (4)"])
        case "setup": return qsTranslate("Rovudova", "Đám mây của Rovudova đang được thiết lập — key vẫn an toàn trên máy này và sẽ tự đồng bộ khi sẵn sàng")
        case "noAccount": return qsTranslate("Rovudova", "Chưa đăng nhập đám mây")
        case "waiting": return L10n.fill(qsTranslate("Rovudova", "%lld key chờ khoá đồng bộ của tài khoản"), [3])
        case "reconnecting": return qsTranslate("Rovudova", "Đang kết nối lại với đám mây…")
        default: return L10n.fill(qsTranslate("Rovudova", "Đã đồng bộ %@"), [sample.english ? "5 minutes ago" : "5 phút trước"])
        }
    }
    readonly property var syncProblems: sync !== "problems" ? [] : [
        L10n.fill(qsTranslate("Rovudova", "Key %@ chưa đồng bộ được: %@"),
                  ["OPENAI_API_KEY", qsTranslate("Rovudova", "Key quá lớn để đồng bộ (tối đa 64 KiB)")]),
        L10n.fill(qsTranslate("Rovudova", "Không mở được key %@ tải từ đám mây"), ["STRIPE_SECRET_KEY"])]
    readonly property bool resyncEnabled: cloudSync && sync !== "noAccount"

    readonly property string accountTitle: account === "signedOut" ? qsTranslate("Rovudova", "Chưa đăng nhập đám mây") : "An Nguyễn"
    readonly property string accountDetail: {
        switch (account) {
        case "ready": return qsTranslate("Rovudova", "Khoá đồng bộ sẵn sàng trên máy này")
        case "waiting": return qsTranslate("Rovudova", "Máy này chờ mã khôi phục từ máy đang đồng bộ tài khoản")
        default: return qsTranslate("Rovudova", "Chưa có khoá đồng bộ")
        }
    }
    readonly property string accountAction: account === "ready" ? "makeCode" : account === "waiting" ? "enterCode" : ""

    readonly property bool canOpenNotificationSettings: false
    readonly property string hotKeyTitle: L10n.fill(qsTranslate("Rovudova", "Phím tắt lưu nhanh %@"), ["Ctrl+Alt+K"])
    readonly property bool hotKeyOn: true
    readonly property bool suggestFromClipboard: true
    readonly property bool watchDownloads: true
    readonly property bool suggestSound: false
    readonly property bool scanEnabled: true
    readonly property var languageOptions: ["system", "vi", "en"]
    readonly property var languageTitles: [qsTranslate("Rovudova", "Theo máy"), "Tiếng Việt", "English"]
    readonly property string languageChoice: "system"
    readonly property var themeOptions: ["system", "light", "dark"]
    readonly property var themeTitles: [qsTranslate("Rovudova", "Theo máy"), qsTranslate("Rovudova", "Sáng"),
        qsTranslate("Rovudova", "Tối")]
    readonly property string themeChoice: "dark"
    readonly property QtObject browser: QtObject {
        readonly property bool on: sample.bridge !== "stopped"
        readonly property string statusText: {
            switch (sample.bridge) {
            case "stopped": return qsTranslate("Rovudova", "Đang tắt")
            case "failed": return "Address already in use"
            default: return qsTranslate("Rovudova", "Chỉ nghe trên máy này (127.0.0.1)")
            }
        }
        readonly property bool english: sample.english
        readonly property var rows: sample.bridge !== "listening" ? [] : [
            { id: "a", browser: "Google Chrome",
              detail: L10n.fill(qsTranslate("Rovudova", "Kết nối %@ · ID %@"), [english ? "yesterday" : "hôm qua", "nkbihfbeogaeaoehlefnkodbefgpgknn"]) },
            { id: "b", browser: "Brave",
              detail: L10n.fill(qsTranslate("Rovudova", "Kết nối %@ · ID %@"), [english ? "3 minutes ago" : "3 phút trước", "aapbdbdomjkkjkaonfhkkikfgjllcleb"]) }
        ]
        function setOn(value) {}
        function unpair(id) {}
        function installChromeExtension() {}
    }

    function setHotKeyOn(value) {}
    function setSuggestFromClipboard(value) {}
    function setWatchDownloads(value) {}
    function setSuggestSound(value) {}
    function setScanEnabled(value) {}
    function setLanguage(value) {}
    function setTheme(value) {}
    function openGuide() {}
    function openNotificationSettings() {}
    function setRequireUnlock(value) {}
    function setAutoLockSeconds(value) {}
    function setClipboardSeconds(value) {}
    function setClearAfterQuickSave(value) {}
    function setCloudSync(value) {}
    function resync() {}
    function makeRecoveryCode() {}
    function openCodeEntry() {}
}
