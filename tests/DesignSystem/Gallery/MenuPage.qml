import QtQuick
import Rovudova.Design

// An open pop-up menu under its label: a first section without a header, a section with a
// header, an item with a detail line, a long title, and a destructive item.
PageFrame {
    title: "Pop-up menu"

    Item {
        width: 560
        height: 420

        CYPopMenu {
            x: 140
            menuWidth: 250
            open: true
            contentItem: CYMenuFace {
                size: 36
                fill: CYColor.softFill
            }
            sections: [
                CYMenuSection {
                    CYMenuItem { title: "Chép kèm giá trị"; icon: "doc.on.doc"; detail: "OPENAI_API_KEY=sk-…" }
                    CYMenuItem { title: "Chép dạng JSON"; icon: "curlybraces" }
                },
                CYMenuSection {
                    header: "Kho"
                    CYMenuItem { title: "Chuyển sang nhóm Alpha và chia sẻ với mọi thành viên"; icon: "person.2" }
                    CYMenuItem { title: "Xoá key"; icon: "trash"; destructive: true }
                }
            ]
        }
    }
}
