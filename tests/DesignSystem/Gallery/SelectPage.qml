import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// Selects: closed (with a symbol, without, no matching option, a long title cut), and open
// (options with symbols, without, and a long list that scrolls).
PageFrame {
    id: page
    title: "Select"

    readonly property var teams: [
        { value: "", title: "Kho cá nhân", icon: "person.fill" },
        { value: "alpha", title: "Nhóm Alpha", icon: "person.2.fill" },
        { value: "beta", title: "Nhóm Beta · chỉ đọc", icon: "person.2" },
        { value: "none", title: "Không biểu tượng" },
    ]
    readonly property var services: {
        const list = []
        for (const name of ["OpenAI", "Anthropic", "GitHub", "GitLab", "Stripe", "AWS", "Google Cloud", "Azure",
                            "Cloudflare", "Vercel", "Netlify", "Supabase", "Firebase", "Twilio", "SendGrid"])
            list.push({ value: name.toLowerCase(), title: name })
        return list
    }

    RowLayout {
        spacing: 24

        CYSelect {
            options: page.teams
            selection: "alpha"
        }

        CYSelect {
            options: page.teams
            selection: "none"
        }

        CYSelect {
            options: page.teams
            selection: "missing"
        }

        CYSelect {
            Layout.maximumWidth: 150
            options: [{ value: 1, title: "Một tiêu đề rất dài không vừa mặt nút" }]
            selection: 1
        }
    }

    Item {
        width: 900
        height: 520

        CYSelect {
            x: 0
            options: page.teams
            selection: ""
            open: true
        }

        CYSelect {
            x: 310
            options: [{ value: "a", title: "Tự động" }, { value: "b", title: "Thủ công" }]
            selection: "b"
            open: true
        }

        CYSelect {
            x: 620
            options: page.services
            selection: "stripe"
            open: true
        }
    }
}
