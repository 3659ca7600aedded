#include "controlpanel/suites/zuvkey/ZuvKeyFile.h"

#include "model/ProfileFiles.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <string>

namespace Zuvion::ZuvKey {

namespace {

// The element names are the bare class names, whatever the namespace.
const QString MODEL_ELEMENT = QStringLiteral("ZuvMappingModel");
const QString MAPPING_ELEMENT = QStringLiteral("ZuvMapping");
const QString CONDITION_ELEMENT = QStringLiteral("ZuvStateCondition");

// The attributes a mapping element must carry ("player" may be missing).
const char* const MAPPING_ATTRIBUTES[] = {
    "enabled", "name",     "keys",   "sendOnce", "sendToFocus", "targetApp", "sendHotKeys",     "ctrlKey",
    "altKey",  "shiftKey", "winKey", "hotKey",   "holdKey",     "holdTime",  "triggerDelayTime"};

// A key-mapping file nests four levels; anything far deeper is no such file
// and would only cost stack in the document's recursive teardown.
constexpr int MAX_ELEMENT_DEPTH = 16;

QString indent(int level) {
    return QString(4 * qMax(level, 0), QLatin1Char(' '));
}

QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// An attribute value: the four markup characters as entities, and tab, line
// feed and carriage return as character references, which a reader would
// otherwise turn into blanks.
QString escaped(const QString& text) {
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    out.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    return out;
}

QString attribute(const char* name, const QString& value) {
    return QLatin1Char(' ') + QLatin1String(name) + QLatin1String("=\"") + escaped(value) + QLatin1Char('"');
}

// The threshold as the file writes it: a double with 15 significant digits,
// anything else in Qt's text form.
QString thresholdText(const QVariant& threshold) {
    if (threshold.type() == QVariant::Double)
        return QString::number(threshold.toDouble(), 'g', 15);
    return threshold.toString();
}

void reportParseError(const QString& message, int line, int column) {
    qDebug("Error analysing text : %s, at line %d column %d", qPrintable(message), line, column);
}

// What the document reader must never see, refused before it runs: a
// document type declaration and elements nested deeper than
// MAX_ELEMENT_DEPTH; malformed text is refused here too.
bool prescan(const QString& text) {
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        QString refusal;
        if (token == QXmlStreamReader::DTD)
            refusal = QStringLiteral("document type declarations are not accepted");
        else if (token == QXmlStreamReader::StartElement && ++depth > MAX_ELEMENT_DEPTH)
            refusal = QStringLiteral("elements nested more than %1 deep").arg(MAX_ELEMENT_DEPTH);
        else if (token == QXmlStreamReader::EndElement)
            --depth;
        if (!refusal.isEmpty()) {
            reportParseError(refusal, static_cast<int>(reader.lineNumber()),
                             static_cast<int>(reader.columnNumber()));
            return false;
        }
    }
    if (reader.hasError()) {
        reportParseError(reader.errorString(), static_cast<int>(reader.lineNumber()),
                         static_cast<int>(reader.columnNumber()));
        return false;
    }
    return true;
}

// A flag of a mapping element: true exactly when the text is the integer 1.
bool flagValue(const QDomElement& element, const char* name) {
    bool ok = false;
    return element.attribute(QLatin1String(name)).toInt(&ok) == 1 && ok;
}

// A hold or delay time, within what the key dialog offers.
unsigned keyTime(const QDomElement& element, const char* name) {
    return qMin(element.attribute(QLatin1String(name)).toUInt(), ZuvMapping::MAX_KEY_TIME_MS);
}

// A mapping built from the element's attributes; false when one is missing.
bool readMapping(const QDomElement& element, ZuvMapping& mapping) {
    for (const char* name : MAPPING_ATTRIBUTES)
        if (!element.hasAttribute(QLatin1String(name)))
            return false;
    mapping.name = element.attribute(QStringLiteral("name"));
    mapping.enabled = flagValue(element, "enabled");
    mapping.keys = element.attribute(QStringLiteral("keys"));
    mapping.sendOnce = flagValue(element, "sendOnce");
    mapping.sendToFocus = flagValue(element, "sendToFocus");
    mapping.appTitle = element.attribute(QStringLiteral("targetApp"));
    mapping.sendHotKeys = flagValue(element, "sendHotKeys");
    mapping.ctrlKey = flagValue(element, "ctrlKey");
    mapping.altKey = flagValue(element, "altKey");
    mapping.shiftKey = flagValue(element, "shiftKey");
    mapping.winKey = flagValue(element, "winKey");
    mapping.hotKey = element.attribute(QStringLiteral("hotKey")).toInt();
    mapping.holdKey = flagValue(element, "holdKey");
    mapping.holdTime = keyTime(element, "holdTime");
    mapping.triggerDelayTime = keyTime(element, "triggerDelayTime");
    mapping.playerNum = element.attribute(QStringLiteral("player")).toInt();
    return true;
}

// Appends the conditions under a mapping element to the model's last mapping.
void readConditions(const QDomNode& mappingNode, ZuvMappingModel& model) {
    const int mappingIndex = model.count() - 1;
    int taken = 0;
    for (QDomNode child = mappingNode.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (taken == MAX_FILE_CONDITIONS) {
            qDebug("Mapping has more than %d conditions, skipping the rest...", MAX_FILE_CONDITIONS);
            return;
        }
        ZuvStateCondition condition(ZuvAction::Blink);
        if (parseZuvStateCondition(child, &condition)) {
            model.addCondition(mappingIndex, condition);
            ++taken;
        }
    }
}

// The file's bytes as text: UTF-8, or Latin-1 when they are not valid UTF-8.
QString decodeText(const QByteArray& bytes) {
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    return QString::fromLatin1(bytes);
}

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString writeZuvStateCondition(const ZuvStateCondition* condition, int indentLevel) {
    if (!condition)
        return QString();
    const QString outer = indent(indentLevel);
    const QString inner = indent(indentLevel + 1);
    const QVariant& threshold = condition->threshold;
    const int actionType = condition->action() ? condition->action()->actionType() : ZuvAction::UnknownAction;
    QStringList lines;
    lines << outer + QLatin1String("<ZuvStateCondition>")
          << inner + QLatin1String("<enabled value=\"") + flag(condition->enabled) + QLatin1String("\" />")
          << inner + QLatin1String("<action value=\"") + QString::number(actionType) + QLatin1String("\" />")
          << inner + QLatin1String("<threshold") +
                 attribute("type", QString::fromLatin1(threshold.typeName() ? threshold.typeName() : "")) +
                 attribute("value", thresholdText(threshold)) + QLatin1String(" />")
          << inner + QLatin1String("<actionRule value=\"") + QString::number(condition->rule.rule()) +
                 QLatin1String("\" />")
          << outer + QLatin1String("</ZuvStateCondition>");
    return lines.join(QLatin1Char('\n'));
}

QString writeZuvKeyText(const ZuvMappingModel* model, int indentLevel) {
    if (!model)
        return QString();
    QStringList lines;
    lines << indent(indentLevel) + QLatin1Char('<') + MODEL_ELEMENT +
                 attribute("mappingName", model->objectName()) + QLatin1String(" >");
    for (int i = 0; i < model->count(); ++i) {
        const ZuvMapping& m = *model->mapping(i);
        qDebug("Processing mapping (%s) with %d conditions...", qPrintable(m.name), m.conditions.size());
        lines << indent(indentLevel + 1) + QLatin1Char('<') + MAPPING_ELEMENT +
                     attribute("enabled", flag(m.enabled)) + attribute("name", m.name) +
                     attribute("keys", m.keys) + attribute("sendOnce", flag(m.sendOnce)) +
                     attribute("sendToFocus", flag(m.sendToFocus)) + attribute("targetApp", m.appTitle) +
                     attribute("sendHotKeys", flag(m.sendHotKeys)) + attribute("ctrlKey", flag(m.ctrlKey)) +
                     attribute("altKey", flag(m.altKey)) + attribute("shiftKey", flag(m.shiftKey)) +
                     attribute("winKey", flag(m.winKey)) + attribute("hotKey", QString::number(m.hotKey)) +
                     attribute("holdKey", flag(m.holdKey)) +
                     attribute("holdTime", QString::number(m.holdTime)) +
                     attribute("triggerDelayTime", QString::number(m.triggerDelayTime)) +
                     attribute("player", QString::number(m.playerNum)) + QLatin1Char('>');
        for (const ZuvStateCondition& c : m.conditions)
            lines << writeZuvStateCondition(&c, indentLevel + 2);
        lines << indent(indentLevel + 1) + QLatin1String("</") + MAPPING_ELEMENT + QLatin1Char('>');
    }
    lines << indent(indentLevel) + QLatin1String("</") + MODEL_ELEMENT + QLatin1String(">\n");
    return lines.join(QLatin1Char('\n'));
}

bool parseZuvStateCondition(const QDomNode& node, ZuvStateCondition* condition) {
    if (!condition)
        return false;
    const QString nodeName = node.nodeName();
    if (nodeName != CONDITION_ELEMENT) {
        qDebug("Error parsing node (%s), skipping...", qPrintable(nodeName));
        return false;
    }
    const QDomNodeList children = node.childNodes();
    if (children.count() != 4) {
        qDebug("Error parsing node (%s): not enough attributes, skipping...", qPrintable(nodeName));
        return false;
    }
    for (int i = 0; i < children.count(); ++i) {
        const QDomNode child = children.at(i);
        if (!child.isElement()) {
            qDebug("Error parsing attribute (%s), skipping...", qPrintable(child.nodeName()));
            return false;
        }
        const QDomElement element = child.toElement();
        const QString name = element.tagName();
        const QString type = element.attribute(QStringLiteral("type"));
        const QString value = element.attribute(QStringLiteral("value"));
        if (name == QLatin1String("enabled")) {
            condition->enabled = value.toInt() != 0;
        } else if (name == QLatin1String("action")) {
            condition->setAction(value.toInt());
        } else if (name == QLatin1String("threshold")) {
            if (type == QLatin1String("bool"))
                condition->threshold = QVariant(value == QLatin1String("true"));
            else if (type == QLatin1String("double"))
                condition->threshold = QVariant(value.toDouble());
            else
                condition->threshold = QVariant();
        } else if (name == QLatin1String("actionRule")) {
            condition->rule.setRule(value.toInt());
        } else {
            qDebug("Unknown attribute (%s), skipping...", qPrintable(name));
            return false;
        }
    }
    return true;
}

bool parseZuvKeyBytes(const QByteArray& bytes, ZuvMappingModel* model) {
    return parseZuvKeyText(decodeText(bytes), model);
}

bool parseZuvKeyText(const QString& text, ZuvMappingModel* model) {
    if (!model)
        return false;
    if (!prescan(text))
        return false;
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, false, &message, &line, &column)) {
        reportParseError(message, line, column);
        return false;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != MODEL_ELEMENT) {
        qDebug("class type miss match : (%s) in XML vs (%s) in QObject", qPrintable(root.tagName()),
               qPrintable(MODEL_ELEMENT));
        return false;
    }
    model->setObjectName(root.attribute(QStringLiteral("mappingName")));
    int taken = 0;
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() != MAPPING_ELEMENT) {
            qDebug("Unknown node (%s), skipping...", qPrintable(node.nodeName()));
            continue;
        }
        if (taken == MAX_FILE_MAPPINGS) {
            qDebug("More than %d mappings, skipping the rest...", MAX_FILE_MAPPINGS);
            break;
        }
        ZuvMapping mapping;
        if (!readMapping(node.toElement(), mapping)) {
            qDebug("Error parsing node (%s), skipping...", qPrintable(node.nodeName()));
            continue;
        }
        model->addMapping(mapping);
        ++taken;
        readConditions(node, *model);
    }
    return true;
}

bool saveZuvKeyFile(const QString& path, ZuvMappingModel* model) {
    if (!model)
        return false;
    const QByteArray bytes = writeZuvKeyText(model, 0).toUtf8();
    if (!writeFileAtomically(nativePath(path), bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        qDebug("Cannot write the key mapping file %s", qPrintable(path));
        return false;
    }
    return true;
}

bool loadZuvKeyFile(const QString& path, ZuvMappingModel* model) {
    if (!model)
        return false;
    const QFileInfo info(path);
    if (info.isFile() && info.size() > MAX_ZKM_FILE_SIZE) {
        qDebug("The key mapping file %s is larger than %lld bytes, not read", qPrintable(path),
               static_cast<long long>(MAX_ZKM_FILE_SIZE));
        return false;
    }
    std::string bytes;
    if (!readWholeFile(nativePath(path), bytes, static_cast<std::size_t>(MAX_ZKM_FILE_SIZE))) {
        qDebug("Cannot read the key mapping file %s", qPrintable(path));
        return false;
    }
    return parseZuvKeyBytes(QByteArray::fromStdString(bytes), model);
}

} // namespace Zuvion::ZuvKey
