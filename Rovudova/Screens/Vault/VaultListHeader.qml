import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design
import Rovudova.Screens.Vault

// Everything of the vault list above its rows: the wordmark with the count and the add
// button, the attention banner, the banner of the newest unsaved key, the search row, and
// the first-key card or the no-match line when no row is shown. It stays above the rows,
// which scroll below it.
ColumnLayout {
    id: header

    required property VaultListModel listModel

    // The attention banner was clicked.
    signal openSafety()

    readonly property alias searchField: searchInput

    spacing: CYSpacing.lg

    // 1. The wordmark, the count and the add button.
    RowLayout {
        Layout.fillWidth: true
        spacing: CYSpacing.lg

        ColumnLayout {
            spacing: CYSpacing.xxs

            CYText {
                text: "rovudova."
                font: CYFont.displayLarge
            }

            CYText {
                objectName: "count"
                text: header.listModel.countText
                font: CYFont.appCaption
                color: CYColor.inkSecondary
            }
        }

        Item {
            Layout.fillWidth: true
        }

        CYRoundButton {
            id: addButton
            objectName: "addButton"
            size: 48
            symbol: "plus"
            symbolSize: 20
            fill: CYColor.mint
            tint: CYColor.onMint
            borderWidth: 2
            borderColor: CYColor.ink
            text: qsTr("Thêm key")
            help: qsTr("Thêm key · Ctrl+N")
            onClicked: header.listModel.startQuickSave()
        }
    }

    // 2. Keys that need the user: to the safety screen.
    T.AbstractButton {
        objectName: "dueBanner"
        Layout.fillWidth: true
        visible: header.listModel.dueBanner.length > 0
        focusPolicy: Qt.TabFocus
        padding: 0
        implicitWidth: implicitContentWidth
        implicitHeight: implicitContentHeight
        Accessible.role: Accessible.Button
        Accessible.name: header.listModel.dueBanner
        onClicked: header.openSafety()

        contentItem: CYCard {
            style: CYCardStyle.Danger
            radius: CYRadius.card
            padding: CYSpacing.lg

            RowLayout {
                spacing: CYSpacing.xl

                BeChot {
                    mood: BeChot.Worried
                    size: 38
                }

                CYText {
                    Layout.fillWidth: true
                    text: header.listModel.dueBanner
                    font: CYFont.appCalloutBold
                    color: CYColor.onDangerTint
                    wrapMode: Text.Wrap
                }

                CYIcon {
                    name: "chevron.right"
                    size: 14
                    color: CYColor.onDangerTint
                }
            }
        }
    }

    // 3. The newest key found but not saved.
    CYCard {
        id: suggestionCard
        objectName: "suggestionBanner"
        visible: header.listModel.hasSuggestion
        style: CYCardStyle.Sand
        radius: CYRadius.card
        padding: CYSpacing.lg

        // The title beside the dismiss button on the first line, where it has the width to
        // stay whole in the narrow list column (a second line rather than a cut); the preview
        // beside "Lưu" under it.
        RowLayout {
            spacing: CYSpacing.md

            CYIcon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                name: "lightbulb.fill"
                size: 17
                color: suggestionCard.foreground
            }

            // Placed by row and column so that Tab still reaches "Lưu" before the dismiss button.
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: CYSpacing.sm
                rowSpacing: CYSpacing.xs

                CYText {
                    objectName: "suggestionTitle"
                    Layout.row: 0
                    Layout.column: 0
                    Layout.fillWidth: true
                    text: header.listModel.suggestionTitle
                    font: CYFont.appCalloutBold
                    color: suggestionCard.foreground
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }

                CYText {
                    objectName: "suggestionPreview"
                    Layout.row: 1
                    Layout.column: 0
                    Layout.fillWidth: true
                    text: header.listModel.suggestionPreview
                    font: CYFont.monoSmall
                    color: suggestionCard.foreground
                    opacity: 0.75
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                CYPillButton {
                    objectName: "saveSuggestion"
                    Layout.row: 1
                    Layout.column: 1
                    text: qsTr("Lưu")
                    kind: CYPillButtonStyle.Primary
                    compact: true
                    onClicked: header.listModel.saveSuggestion()
                }

                T.AbstractButton {
                    objectName: "dismissSuggestion"
                    Layout.row: 0
                    Layout.column: 1
                    Layout.alignment: Qt.AlignTop | Qt.AlignRight
                    Layout.topMargin: -5 // one-off: its middle on the title's first line
                    focusPolicy: Qt.TabFocus
                    implicitWidth: CYControl.smallButton
                    implicitHeight: CYControl.smallButton
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Bỏ qua")
                    onClicked: header.listModel.dismissSuggestion()

                    contentItem: Item {
                        CYIcon {
                            anchors.centerIn: parent
                            name: "xmark"
                            size: 11
                            color: suggestionCard.foreground
                        }
                    }

                    CYHoverable {
                        id: dismissHover
                        scale: 1.05
                        dim: 0.06
                    }

                    CYToolTip {
                        text: qsTr("Bỏ qua")
                        visible: dismissHover.hover
                    }
                }
            }
        }
    }

    // 4. The search field and the filter button.
    RowLayout {
        Layout.fillWidth: true
        spacing: CYSpacing.sm

        Rectangle {
            objectName: "searchField"
            Layout.fillWidth: true
            implicitHeight: 48
            radius: height / 2
            color: CYColor.surface
            border.width: 1.5
            border.color: CYColor.line

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: CYSpacing.xxl
                anchors.rightMargin: CYSpacing.xxl
                spacing: CYSpacing.md

                CYIcon {
                    name: "magnifyingglass"
                    size: 17
                    color: CYColor.inkSecondary
                }

                TextInput {
                    id: searchInput
                    objectName: "searchInput"
                    Layout.fillWidth: true
                    text: header.listModel.query
                    font: CYFont.appBody
                    color: CYColor.ink
                    selectionColor: CYColor.mint
                    selectedTextColor: CYColor.onMint
                    clip: true
                    selectByMouse: true
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onTextEdited: header.listModel.query = text

                    CYPlaceholder {
                        text: qsTr("Tìm theo tên, biến, dịch vụ…")
                        verticalAlignment: Text.AlignVCenter
                    }
                }

                CYRoundButton {
                    objectName: "clearSearch"
                    visible: header.listModel.query.length > 0
                    focusPolicy: Qt.NoFocus
                    size: 22
                    symbol: "xmark.circle.fill"
                    symbolSize: 16
                    tint: CYColor.inkSecondary
                    hoverScale: 1
                    hoverDim: 0
                    text: qsTr("Xoá tìm kiếm")
                    help: qsTr("Xoá tìm kiếm")
                    onClicked: header.listModel.clearQuery()
                }
            }
        }

        VaultFilterButton {
            listModel: header.listModel
        }
    }

    // 5. The active filters, each a chip that clears itself.
    CYFlow {
        objectName: "filterChips"
        Layout.fillWidth: true
        spacing: CYSpacing.sm
        visible: header.listModel.hasActiveFilter

        Repeater {
            model: header.listModel.chips

            VaultFilterChip {
                required property var modelData
                symbol: modelData.icon
                title: modelData.title
                Accessible.name: modelData.accessibleName
                onClicked: modelData.host.activate(modelData.action)
            }
        }
    }

    // 6. An empty vault: how to add the first key.
    CYCard {
        id: firstKey
        objectName: "firstKeyCard"
        visible: header.listModel.content === "firstKey"
        style: CYCardStyle.Mint
        radius: CYRadius.hero
        padding: CYSpacing.xxxl

        ColumnLayout {
            spacing: CYSpacing.xl

            RowLayout {
                Layout.fillWidth: true

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    spacing: CYSpacing.xs

                    CYText {
                        text: qsTr("VỪA TẠO TOKEN?")
                        font: CYFont.appCaptionBold
                        color: firstKey.foreground
                    }

                    CYText {
                        Layout.fillWidth: true
                        text: qsTr("Copy rồi lưu ngay, đừng dán vào chat.")
                        font: CYFont.displayTitle
                        color: firstKey.foreground
                        wrapMode: Text.Wrap
                    }
                }

                BeChot {
                    Layout.alignment: Qt.AlignBottom
                    mood: BeChot.Happy
                    size: 84
                }
            }

            CYText {
                Layout.fillWidth: true
                text: L10n.fill(qsTr("Mẹo: ở bất kỳ app nào, nhấn %@ để lưu nội dung clipboard."), ["Ctrl+Alt+K"])
                font: CYFont.appCallout
                color: firstKey.foreground
                wrapMode: Text.Wrap
            }

            CYPillButton {
                objectName: "firstKeyButton"
                Layout.fillWidth: true
                text: qsTr("Lưu key đầu tiên")
                kind: CYPillButtonStyle.Primary
                onClicked: header.listModel.startQuickSave()
            }
        }
    }

    CYText {
        objectName: "noMatch"
        Layout.fillWidth: true
        Layout.topMargin: CYSpacing.page - header.spacing
        visible: header.listModel.content === "noMatch"
        text: qsTr("Không có key nào khớp.")
        font: CYFont.appBody
        color: CYColor.inkSecondary
    }

    // The gap above the first row.
    Item {
        implicitHeight: 0
    }
}
