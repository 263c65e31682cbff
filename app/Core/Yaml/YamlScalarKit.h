#pragma once

#include <QString>
#include <optional>

// The YAML 1.1 meaning of scalar texts: which type a plain scalar resolves to, how typed
// values are read from a scalar's text, and how numbers are written. The writer uses the
// resolver to decide when a text must be quoted; the decoder uses it to read typed fields.
namespace YamlScalarKit {

enum class ScalarType { null, boolean, integer, real, timestamp, text };

inline const QString nullTag = QStringLiteral("tag:yaml.org,2002:null");
inline const QString boolTag = QStringLiteral("tag:yaml.org,2002:bool");
inline const QString intTag = QStringLiteral("tag:yaml.org,2002:int");
inline const QString floatTag = QStringLiteral("tag:yaml.org,2002:float");
inline const QString timestampTag = QStringLiteral("tag:yaml.org,2002:timestamp");
inline const QString strTag = QStringLiteral("tag:yaml.org,2002:str");

// The type a YAML 1.1 reader gives `text` written as a plain scalar:
// null ("", "~", null/Null/NULL), boolean (yes/no/true/false/on/off in lower, Capitalised or
// UPPER case), integer (decimal, 0b binary, 0 octal, 0x hexadecimal, base 60 such as 12:30,
// with underscores), real (with a fraction or an exponent, base 60, .inf, .nan),
// timestamp (2024-03-05, 2024-03-05T09:30:00+08:00 ...), otherwise text.
ScalarType resolvePlain(const QString &text);
// resolvePlain(text) == ScalarType::null, without trying the other types.
bool isPlainNull(const QString &text);

// The type named by an explicit tag ("!" and unknown tags name text).
ScalarType typeOfTag(const QString &tag);

// Typed readings of a scalar's text; nothing when the text is not of that type or the
// number does not fit.
std::optional<bool> toBoolean(const QString &text);
std::optional<qint64> toInteger(const QString &text);
// Any YAML number: integer forms are accepted too.
std::optional<double> toReal(const QString &text);

QString formatInteger(qint64 value);
QString formatBoolean(bool value);
// "%.17g" when that form ends in an exponent; otherwise scientific with the fewest
// significant digits that read back as the same number and no trailing zeros: 0e+0,
// 3.5e+0, 1.225e+1, 2.5e-1, 3.0000000000000004e-1. Infinities and NaN are .inf, -.inf
// and .nan.
QString formatReal(double value);

} // namespace YamlScalarKit
