import QtQuick
import Rovudova.Design

// The date chooser: a soft capsule with the chosen date (abbreviated, in the application's
// language and the system's region format) that opens a popover with the month calendar and three quick picks, "30 ngày",
// "90 ngày" and "1 năm" from now (keeping the time of day). Picking a day chooses the start of
// that day. Either way the field asks for the date with activated(value), then closes the
// popover; like every chooser it never writes its own `date`: the caller writes its
// store, which flows back through the binding. There is no way to clear the date.
//   CYDateField { date: draft.expiresAt; onActivated: value => draft.expiresAt = value }
// `model` (CalendarModel) holds the locales, the time zone and the clock; empty means the
// application's language and the system's time zone.
CYChooserFace {
    id: field

    property date date
    property alias open: popover.shown
    readonly property alias model: calendarModel
    readonly property alias popover: popover

    signal activated(date value)

    // Asks for the date, then closes, as the select does.
    function choose(day: date) {
        field.activated(day)
        popover.close()
    }

    // A date that cannot be computed leaves the date as it was.
    function quickPick(days: int) {
        const day = calendarModel.daysFromNow(days)
        if (!isNaN(day.getTime()))
            field.activated(day)
        popover.close()
    }

    // A quick pick's title comes from the translations.
    component QuickPick: CYPillButton {
        required property int days
        objectName: "quickPick" + days
        kind: CYPillButtonStyle.Outline
        compact: true
        text: days === 365 ? qsTr("1 năm") : qsTr("%n ngày", "", days)
    }

    CalendarModel {
        id: calendarModel
        date: field.date
    }

    symbol: "calendar"
    title: calendarModel.dateText
    onClicked: popover.open()

    CYPopover {
        id: popover
        onAboutToShow: calendar.showMonthOfDate()

        Column {
            padding: CYSpacing.xl
            spacing: CYSpacing.md

            CYCalendar {
                id: calendar
                anchors.horizontalCenter: parent.horizontalCenter
                model: calendarModel
                date: field.date
                onActivated: day => field.choose(day)
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: CYSpacing.xs

                QuickPick {
                    days: 30
                    onClicked: field.quickPick(days)
                }

                QuickPick {
                    days: 90
                    onClicked: field.quickPick(days)
                }

                QuickPick {
                    days: 365
                    onClicked: field.quickPick(days)
                }
            }
        }
    }
}
