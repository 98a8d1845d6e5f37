import QtQml

// One section of a CYPopMenu: an optional header (shown as given, in capitals) over its items.
//   CYMenuSection { header: qsTr("Chép"); CYMenuItem { … } CYMenuItem { … } }
QtObject {
    property string header
    default property list<CYMenuItem> items
}
