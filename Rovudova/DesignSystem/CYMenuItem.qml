import QtQml

// One item of a CYPopMenu: a symbol, a title and an optional detail line (all shown as
// given: the caller translates), drawn in the danger colour when destructive. Choosing it
// emits triggered(), after the menu has closed.
//   CYMenuItem { title: qsTr("Xoá key"); icon: "trash"; destructive: true; onTriggered: … }
QtObject {
    property string title
    property string icon
    property string detail
    property bool destructive: false

    signal triggered()
}
