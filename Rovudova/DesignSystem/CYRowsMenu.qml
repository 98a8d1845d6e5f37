import QtQuick
import Rovudova.Design

// A CYPopMenu whose items come from a view model's rows: `rows` is a list of sections, or a
// function returning one, read when the menu opens, again when `rows` changes while it is open
// (a binding that translates is read again on a language switch) and at refresh():
//   [{ header: "…" (optional), items: [{ title, icon, detail, destructive, action, target,
//      name }] }]
// Choosing a row emits activated(row) once the menu has closed. A row's `name`, or else
// `namePrefix` + its action, names its menu row for tests and the UI test host.
//   CYRowsMenu { rows: () => model.menuSections(); namePrefix: "teamSheet.member."
//       onActivated: row => model.memberAction(row.action) }
// A closed menu holds no items: most pages never open it.
CYPopMenu {
    id: menu

    property var rows: []
    property string namePrefix

    signal activated(var row)

    // Makes the items again from `rows`; the previous ones go once the menu shows the new ones
    // (a menu row bound to a destroyed item reads null). Held in a script array: the menu's
    // lists alone do not keep the garbage collector from them.
    property var madeObjects: []
    function refresh() {
        const old = menu.madeObjects
        const made = []
        const sections = []
        const source = menu.rows
        const entries = typeof source === "function" ? source() : (source || [])
        for (let s = 0; s < entries.length; ++s) {
            const items = []
            const rowsOfSection = entries[s].items || []
            for (let i = 0; i < rowsOfSection.length; ++i) {
                const entry = rowsOfSection[i]
                const item = itemComponent.createObject(menu, {
                    title: entry.title || "", icon: entry.icon || "", detail: entry.detail || "",
                    destructive: !!entry.destructive })
                item.objectName = entry.name ? entry.name
                    : menu.namePrefix.length > 0 && entry.action !== undefined ? menu.namePrefix + entry.action : ""
                item.triggered.connect(() => menu.activated(entry))
                items.push(item)
                made.push(item)
            }
            const section = sectionComponent.createObject(menu, { header: entries[s].header || "" })
            // Given after the making: a list among the initial properties arrives as one null.
            section.items = items
            sections.push(section)
            made.push(section)
        }
        menu.madeObjects = made
        menu.sections = sections
        for (let i = 0; i < old.length; ++i)
            old[i].destroy()
    }

    onOpenChanged: {
        if (menu.open)
            menu.refresh()
    }
    onRowsChanged: {
        if (menu.open)
            menu.refresh()
    }
    // Open from the start (the gallery).
    Component.onCompleted: {
        if (menu.open)
            menu.refresh()
    }
    Component.onDestruction: menu.sections = []

    Component {
        id: itemComponent
        CYMenuItem {}
    }
    Component {
        id: sectionComponent
        CYMenuSection {}
    }
}
