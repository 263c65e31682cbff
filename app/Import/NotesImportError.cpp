#include "Import/NotesImportError.h"

#include <QStringList>

NotesImportError NotesImportError::answerUndecodable(const QString &reason)
{
    return NotesImportError(2, QStringLiteral("备忘录数据解析失败：") + reason);
}

NotesImportError NotesImportError::noAnswer()
{
    return NotesImportError(
        3,
        QStringLiteral("备忘录未返回任何数据。请确认已授权 Zavelo 控制备忘录（系统设置 > 隐私与安全性 > 自动化）。"));
}

NotesImportError NotesImportError::notesDidNotStart()
{
    return NotesImportError(
        600, QStringLiteral("无法启动 macOS 备忘录。请手动打开「备忘录」，等笔记列表加载完成后再导入。"));
}

NotesImportError NotesImportError::notesUnavailable()
{
    return NotesImportError(600, QStringLiteral("本机没有 macOS 备忘录，无法从备忘录导入。"));
}

QString NotesImportError::scriptMessage(const NotesScriptFailure &failure)
{
    QStringList parts;
    if (failure.briefMessage)
        parts.append(*failure.briefMessage);
    if (failure.fullMessage)
        parts.append(*failure.fullMessage);
    if (failure.number)
        parts.append(QStringLiteral("(%1)").arg(*failure.number));
    return parts.join(QLatin1Char(' '));
}

NotesImportError NotesImportError::fromScriptFailure(const NotesScriptFailure &failure)
{
    const QString message = scriptMessage(failure);
    const qint64 number = failure.number.value_or(1);
    const auto mentions = [&](const char16_t *text, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) {
        return message.contains(QString::fromUtf16(text), sensitivity);
    };
    if (number == -1743 || mentions(u"-1743") || mentions(u"未获得授权", Qt::CaseInsensitive)) {
        return NotesImportError(1743,
                                QStringLiteral("macOS 没有授权 Zavelo 访问备忘录。请到 系统设置 > 隐私与安全性 > "
                                               "自动化，允许 Zavelo 控制\"备忘录\"，然后重启 Zavelo 再试。"));
    }
    if (number == -600 || mentions(u"-600") || mentions(u"Application isn't running", Qt::CaseInsensitive)
        || mentions(u"应用程序没有运行")) {
        return NotesImportError(600,
                                QStringLiteral("备忘录没有及时启动或没有响应 AppleScript。请先手动打开\"备忘录\"，"
                                               "等笔记列表加载完成后再导入；如果仍失败，请重启\"备忘录\"和 Zavelo "
                                               "后再试。"));
    }
    if (number == -10004 || mentions(u"-10004") || mentions(u"权限违例")) {
        return NotesImportError(10004,
                                QStringLiteral("macOS 拒绝 Zavelo 控制备忘录。请先退出 Zavelo，执行 tccutil "
                                               "reset AppleEvents com.corvane.Zavelo 后重新打开 Zavelo，再导入并"
                                               "允许控制\"备忘录\"。"));
    }
    return NotesImportError(number,
                            message.isEmpty() ? QStringLiteral("请先手动打开 macOS 备忘录应用，然后再试。") : message);
}
