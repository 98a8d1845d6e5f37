import QtQuick
import Rovudova.Design

// Every style of the type scale, the four text weights and the display weights on Vietnamese
// text, each with the face that actually draws it.
PageFrame {
    title: "Type specimens"

    component Specimen: Column {
        id: specimen

        property string label
        property font face
        readonly property string sample: "Kho khoá đang ngủ. Mở bằng mật khẩu để dùng key của bạn."
        readonly property string marks: "ĐĂNG NHẬP · Ỹ ữ ặ ờ ể · 0123456789 · “gõ” — …"

        spacing: 2

        CYText {
            text: specimen.label + " · " + CYFont.resolvedFace(specimen.face, specimen.sample) + " · "
                  + specimen.face.pixelSize + " px"
            font: CYFont.appCaption
            color: CYColor.inkSecondary
        }

        CYText {
            text: specimen.sample
            font: specimen.face
        }

        CYText {
            text: specimen.marks
            font: specimen.face
        }
    }

    Repeater {
        model: CYFont.styles

        Specimen {
            required property string modelData
            label: modelData
            face: CYFont[modelData]
        }
    }

    Repeater {
        model: [
            { label: "appText 15 regular", weight: Font.Normal },
            { label: "appText 15 medium", weight: Font.Medium },
            { label: "appText 15 semibold", weight: Font.DemiBold },
            { label: "appText 15 bold", weight: Font.Bold },
        ]

        Specimen {
            required property var modelData
            label: modelData.label
            face: CYFont.appText(15, modelData.weight)
        }
    }

    Specimen {
        label: "display 34 semibold"
        face: CYFont.display(34, Font.DemiBold)
    }

    Specimen {
        label: "mono 13 semibold"
        face: CYFont.mono(13, Font.DemiBold)
    }
}
