// Small helpers for building op payloads from app values.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/json_reader.h"

namespace vx::app::payload {

inline Json text(const QString& value) {
    return Json(toStdString(value));
}
inline Json texts(const QStringList& values) {
    return read::textListToJson(values);
}

template <class T>
Json objects(const QList<T>& values) {
    Json list = Json::array();
    for (const T& value : values)
        list.push_back(value);
    return list;
}

}  // namespace vx::app::payload
