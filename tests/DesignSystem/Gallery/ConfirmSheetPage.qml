import QtQuick
import Rovudova.Design

// The confirmation sheet with a short and with a long message.
PageFrame {
    title: "Confirm sheet"

    Row {
        spacing: 28

        CYConfirmSheet {
            title: "Xoá key GitHub?"
            message: "Key sẽ bị xoá khỏi kho trên máy này. Việc này không thể hoàn tác."
            confirm: "Xoá vĩnh viễn"
        }

        CYConfirmSheet {
            mood: BeChot.Sleepy
            title: "Rời nhóm Backend?"
            message: "Các key của nhóm sẽ biến mất khỏi máy này. Chủ nhóm có thể mời bạn lại. Những key bạn đã chép ra ngoài vẫn còn ở đó, hãy xoay vòng chúng nếu cần. Việc này không ảnh hưởng tới key cá nhân."
            confirm: "Rời nhóm và xoá mọi key của nhóm trên máy này"
        }
    }
}
