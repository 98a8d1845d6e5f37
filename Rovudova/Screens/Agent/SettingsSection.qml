import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// A titled section of the settings page: its heading above a card of rows, 16 pixels in at the
// sides and none above or below (each row pads itself), on the surface colour with corners of
// 28. The rows are the section's children; a SettingsDivider goes between consecutive ones.
//   SettingsSection { title: qsTr("Bảo mật")
//       SettingsToggleRow { … }  SettingsDivider {}  SettingsSegmentedRow { … } }
Column {
    id: section

    property string title
    default property alias rows: column.data

    spacing: CYSpacing.sm

    CYSection {
        title: section.title
    }

    CYCard {
        width: section.width
        style: CYCardStyle.Surface
        radius: CYRadius.section
        padding: CYSpacing.xxl
        topPadding: 0
        bottomPadding: 0

        ColumnLayout {
            id: column
            spacing: 0
        }
    }
}
