import QtQuick
import Rovudova.Design

// What the rotation checklist reads of its model, with made-up keys: none, some or all of
// them rotated since Bảo was removed.
QtObject {
    id: sample

    // "none", "some" or "all"
    property string rotatedKeys: "some"

    readonly property string memberName: "Lê Bảo"
    readonly property var rows: [
        { host: sample, id: "1", name: "OpenAI production", envName: "OPENAI_API_KEY", rotated: rotatedKeys !== "none" },
        { host: sample, id: "2", name: "GitHub deploy token with a very long name that is cut", envName: "GITHUB_DEPLOY_TOKEN_FOR_THE_PRODUCTION_CLUSTER", rotated: rotatedKeys === "all" },
        { host: sample, id: "3", name: "Máy chủ staging", envName: "STAGING_SSH_KEY", rotated: rotatedKeys === "all" }
    ]
    readonly property int total: 3
    readonly property int rotatedCount: rotatedKeys === "none" ? 0 : rotatedKeys === "some" ? 1 : 3
    readonly property bool allRotated: rotatedCount === total
    readonly property string subtitle: L10n.fill(qsTranslate("Rovudova", "%@ đã thấy · %lld/%lld key đã rotate"),
                                                 [memberName, rotatedCount, total])
    readonly property string explanation: L10n.fill(qsTranslate("Rovudova",
        "%@ không còn nhận key mới. Nhưng key cũ họ đã biết vẫn dùng được cho tới khi bạn đổi ở trang nhà cung cấp."), [memberName])
    readonly property string rotating: ""

    function close() {}
    function startRotate(id) {}
}
