#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class EditorDraft;

// The editor's value box: the input with its eye, the generator's popover, the paste button
// and the strength bar. The text itself is the draft's: what it recognises fills every section,
// so the editor takes the edits; this holds what the box alone shows.
class EditorValueModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SecretEditorModel.valueBox gives it")
    // The value input's text; the draft's value is what will be stored.
    Q_PROPERTY(QString rawInput READ rawInput NOTIFY draftChanged)
    Q_PROPERTY(bool valueFocused READ valueFocused WRITE setValueFocused NOTIFY valueFocusedChanged)
    // The input shows the value in clear while this is on (the eye).
    Q_PROPERTY(bool showValue READ showValue NOTIFY showValueChanged)
    // The generator's popover under its button; closing the popover writes false.
    Q_PROPERTY(bool showGenerator READ showGenerator WRITE setShowGenerator NOTIFY showGeneratorChanged)
    // Two key beginnings of the catalogue and "mật khẩu".
    Q_PROPERTY(QString valuePlaceholder READ valuePlaceholder NOTIFY textsChanged)
    // The strength bar under the box: a password is being entered.
    Q_PROPERTY(bool showsStrengthBar READ showsStrengthBar NOTIFY draftChanged)

public:
    explicit EditorValueModel(const EditorDraft &draft, QObject *parent);

    const QString &rawInput() const;
    bool valueFocused() const { return m_valueFocused; }
    void setValueFocused(bool focused);
    bool showValue() const { return m_showValue; }
    void setShowValue(bool shown);
    bool showGenerator() const { return m_showGenerator; }
    void setShowGenerator(bool shown);
    QString valuePlaceholder() const;
    bool showsStrengthBar() const;
    // A new form: nothing focused, the value hidden, the popover closed.
    void reset();

    // The user's edits and the box's buttons. What the value brings reaches every section, so
    // the editor takes them (the signals below).
    Q_INVOKABLE void valueEdited(const QString &text) { Q_EMIT edited(text); }
    Q_INVOKABLE void useGeneratedPassword(const QString &password) { Q_EMIT passwordGenerated(password); }
    Q_INVOKABLE void pasteFromClipboard() { Q_EMIT pasteAsked(); }
    Q_INVOKABLE void openGenerator() { setShowGenerator(true); }
    Q_INVOKABLE void toggleShowValue() { setShowValue(!m_showValue); }

Q_SIGNALS:
    void edited(const QString &text);
    void passwordGenerated(const QString &password);
    void pasteAsked();
    void draftChanged();
    void textsChanged();
    void valueFocusedChanged();
    void showValueChanged();
    void showGeneratorChanged();

private:
    const EditorDraft &m_draft;
    bool m_valueFocused = false;
    bool m_showValue = false;
    bool m_showGenerator = false;
};
