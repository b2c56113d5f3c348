// Metalist: the display list a TMetafile holds, drawn with Qt's types: the
// drawing states and the records of a TMetafileCanvas (invariants in
// Metafile.h), and its replay onto a painter. Private to vcl_gui; tests read
// what was drawn through it.
#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <vector>

class QPainter;

struct TMetaState {
    QPen pen;
    QBrush brush;
    QFont font;
    QTransform transform;
    bool clipped = false;
    QPainterPath clip;
};

struct TMetaRecord {
    enum class Kind { Lines, Rects, Ellipse, Polygon, Polyline, Path, Points, Text, Image };
    Kind kind = Kind::Lines;
    int state = 0;
    std::vector<QLineF> lines;
    std::vector<QRectF> rects; // also the ellipse's box and the image's target
    QPolygonF polygon;         // also the points
    QPainterPath path;
    QString text;
    QPointF at; // the text's baseline start
    QImage image;
    QRectF source;
};

struct TMetaList {
    std::vector<TMetaState> states;
    std::vector<TMetaRecord> records;
};

// Layer use: replays list onto painter, the recorded width x height pixels
// mapped onto target (in the painter's logical units).
void PlayMetaList(const TMetaList& list, int width, int height, QPainter* painter,
                  const QRectF& target);
