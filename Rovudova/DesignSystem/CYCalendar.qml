import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// A month calendar that offers today and later days: the month's title with two arrows, the
// weekday initials and the days, in the week order of the calendar's language. Past days are
// dimmed and cannot be picked, and the arrows never go back before the current month. A
// picked day comes as activated(day), the start of that day; the caller writes it. It opens
// on the month of `date` (showMonthOfDate() shows it again). The arithmetic and the locales
// are CalendarModel's.
//   CYCalendar { date: expiry; onActivated: day => expiry = day }
Column {
    id: calendar

    property date date
    property CalendarModel model: CalendarModel {}

    signal activated(date day)

    function showMonthOfDate() {
        calendar.model.showMonthOfDate()
    }

    width: 252
    spacing: CYSpacing.md

    Binding {
        target: calendar.model
        property: "date"
        value: calendar.date
    }

    Component.onCompleted: showMonthOfDate()

    component Arrow: T.AbstractButton {
        id: arrow
        property string symbol
        implicitWidth: 30
        implicitHeight: 30 // one-off: the month arrows' square, as wide as high
        opacity: enabled ? 1 : 0.35
        focusPolicy: Qt.NoFocus
        contentItem: Item {
            CYIcon {
                anchors.centerIn: parent
                name: arrow.symbol
                size: 12
                color: CYColor.ink
            }
        }
        background: Rectangle {
            radius: width / 2
            color: CYColor.softFill
        }
    }

    RowLayout {
        width: parent.width

        CYText {
            objectName: "monthTitle"
            text: calendar.model.title
            font: CYFont.appBodyBold
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        Arrow {
            objectName: "previousMonth"
            symbol: "chevron.left"
            enabled: calendar.model.canGoBack
            onClicked: calendar.model.shiftMonth(-1)
        }

        Arrow {
            objectName: "nextMonth"
            symbol: "chevron.right"
            onClicked: calendar.model.shiftMonth(1)
        }
    }

    Grid {
        anchors.horizontalCenter: parent.horizontalCenter
        columns: 7
        columnSpacing: CYSpacing.xxxs
        rowSpacing: CYSpacing.xxs

        Repeater {
            model: calendar.model.weekdays

            CYText {
                required property string modelData
                width: 34
                text: modelData
                font: CYFont.appSmallBold
                color: CYColor.inkSecondary
                horizontalAlignment: Text.AlignHCenter
            }
        }

        Repeater {
            model: calendar.model.cells
            onItemAdded: (index, item) => item.picked.connect(calendar.activated)

            // A blank before the first day, or a day.
            Item {
                id: cell
                required property var modelData
                signal picked(date day)
                readonly property bool blank: modelData === null || modelData === undefined
                width: 34
                height: 34

                T.AbstractButton {
                    id: day
                    objectName: cell.blank ? "" : "day" + cell.modelData.day
                    visible: !cell.blank
                    anchors.fill: parent
                    enabled: !cell.blank && !cell.modelData.past
                    focusPolicy: Qt.NoFocus
                    readonly property bool selected: !cell.blank && cell.modelData.selected
                    readonly property bool today: !cell.blank && cell.modelData.today
                    readonly property bool past: !cell.blank && cell.modelData.past
                    // The cells' dates are the starts of their days.
                    onClicked: cell.picked(cell.modelData.date)

                    contentItem: CYText {
                        text: cell.blank ? "" : L10n.fill("%lld", [cell.modelData.day])
                        font: day.selected || day.today ? CYFont.appFootnoteBold : CYFont.appFootnoteSemibold
                        color: day.selected ? CYColor.onMint : day.past ? CYColor.inkSecondary : CYColor.ink
                        opacity: !day.selected && day.past ? 0.4 : 1
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }

                    background: Rectangle {
                        radius: width / 2
                        color: day.selected ? CYColor.mint : "transparent"
                        border.width: day.selected || day.today ? 1.5 : 0
                        border.color: day.selected ? CYColor.ink : CYColor.line
                    }
                }
            }
        }
    }
}
