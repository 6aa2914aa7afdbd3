// Generated building-like networks for the network tests and benchmarks: floors of rooms joined by doors,
// each room with a window to the outside and a grille into the shaft of its stack of rooms; the shafts rise
// floor by floor and end outside, every other one through an exhaust fan. Everything meets at the outside
// point "Out", so the whole building is one looped sub-network. The sizes of windows, doors, grilles and
// fans vary by a seeded random generator, so that no two loops are alike; a seed gives the same building
// every time.
//
// floors x columns rooms give about four sections a room: 3 x 5 gives 57 sections, 10 x 16 gives 630,
// 15 x 50 gives 2,985 and 25 x 100 gives 9,975.
#pragma once
#include "project/Hydraulic.h"

#include <QString>
#include <random>
#include <vector>

namespace generated {

struct BuildingSection {
    QString name, end0, end1;
    THydraulic element;
};

inline THydraulic BuildingElement(int16_t type) {
    THydraulic h;
    h.Type = type;
    h.TemperatureSymbol = QStringLiteral("20");
    h.Temperature = 20;
    return h;
}

inline THydraulic BuildingOpening(float a12, float l) {
    THydraulic h = BuildingElement(THydraulic::Opening);
    h.a12 = a12;
    h.l = l;
    return h;
}

inline std::vector<BuildingSection> Building(int floors, int columns, unsigned seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return static_cast<float>(std::uniform_real_distribution<double>(a, b)(rng)); };
    auto room = [](int f, int c) { return QStringLiteral("R%1-%2").arg(f).arg(c); };
    auto shaft = [](int c, int f) { return QStringLiteral("S%1-%2").arg(c).arg(f); };
    const QString out = QStringLiteral("Out");
    std::vector<BuildingSection> sections;
    auto add = [&](const QString& name, const QString& end0, const QString& end1, const THydraulic& element) {
        sections.push_back({name, end0, end1, element});
    };
    for (int f = 0; f < floors; ++f)
        for (int c = 0; c < columns; ++c) {
            const QString id = QStringLiteral("%1-%2").arg(f).arg(c);
            add(QStringLiteral("W") + id, out, room(f, c), BuildingOpening(uniform(1, 3), uniform(3, 6)));
            if (c > 0) add(QStringLiteral("D") + id, room(f, c - 1), room(f, c), BuildingOpening(uniform(15, 35), 4));
            add(QStringLiteral("G") + id, room(f, c), shaft(c, f), BuildingOpening(uniform(30, 70), 1));
            if (f > 0) {
                THydraulic segment = BuildingElement(THydraulic::Chimney);
                segment.h = 3;
                add(QStringLiteral("H") + id, shaft(c, f - 1), shaft(c, f), segment);
            }
        }
    for (int c = 0; c < columns; ++c) {
        THydraulic top = BuildingElement(c % 2 ? THydraulic::Fan : THydraulic::Chimney);
        top.h = 1;
        top.c[0] = uniform(-50, -30);
        top.c[1] = uniform(0.1, 0.3);
        add(QStringLiteral("T%1").arg(c), shaft(c, floors - 1), out, top);
    }
    return sections;
}

}  // namespace generated
