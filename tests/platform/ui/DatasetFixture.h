/*
 * Builds both tables in memory, fills the materials first and leaves the points empty until a test
 * calls addPoint or addPoints. The point fields cover the kinds the widgets treat differently:
 * formatted, yes/no, hidden, lookup, calculated and memo. Both tables are open once the
 * constructor returns.
 */
#pragma once

// Two small tables for the data-aware widget tests: soil materials, and
// points that look their material up in them.

#include "platform/core/Dataset.h"

#include <string>

struct PointTables {
    gv::Dataset material{"tblMaterial"}; // declared first: outlives the table that looks things up in it
    gv::Dataset points{"tblPoint"};

    PointTables()
    {
        material.addIntegerField("Material_Id");
        material.addStringField("Description", 30);
        material.setIndexFieldNames("Material_Id");
        material.open();
        addMaterial(1, "Sand");
        addMaterial(2, "Clay");

        points.addIntegerField("Point_No").setDisplayLabel("Point~No");
        points.addFloatField("Elevation").setDisplayFormat("0.00");
        points.addStringField("Name", 10);
        points.addBooleanField("Proposed").setDisplayValues("Yes;No");
        points.addIntegerField("Material_id").setVisible(false);
        // Takes the point's Material_id, finds the material row with the same Material_Id and
        // shows its Description, so a stored 2 reads as Clay.
        points.addLookupField("Material", gv::FieldType::String, 30, material, "Material_id", "Material_Id",
                              "Description");
        points.addCalculatedField("Twice", gv::FieldType::Float);
        points.addIntegerField("Color");
        points.addMemoField("Notes").setVisible(false);
        points.onCalcFields = [](gv::Dataset& ds) {
            ds.fieldByName("Twice").setAsFloat(ds.fieldByName("Elevation").asFloat() * 2);
        };
        points.setIndexFieldNames("Point_No");
        points.open();
    }

    void addMaterial(int id, const std::string& description)
    {
        material.append();
        material.fieldByName("Material_Id").setAsInteger(id);
        material.fieldByName("Description").setAsString(description);
        material.post();
    }

    // An empty name is not assigned at all, so the field stays as append left it. The default
    // material 1 is Sand.
    void addPoint(int no, double elevation, const std::string& name = {}, bool proposed = false, int materialId = 1)
    {
        points.append();
        points.fieldByName("Point_No").setAsInteger(no);
        points.fieldByName("Elevation").setAsFloat(elevation);
        if (!name.empty())
            points.fieldByName("Name").setAsString(name);
        points.fieldByName("Proposed").setAsBoolean(proposed);
        points.fieldByName("Material_id").setAsInteger(materialId);
        points.post();
    }

    // Points 10, 20, ... with elevations 100.5, 101.5, ...
    void addPoints(int n)
    {
        // i = 1 gives point 10, 100.5, P1, not proposed, material 2; i = 2 gives point 20, 101.5,
        // P2, proposed, material 1.
        for (int i = 1; i <= n; ++i)
            addPoint(i * 10, 99.5 + i, std::string("P").append(std::to_string(i)), i % 2 == 0, 1 + i % 2);
        points.first();
    }

    // Looks the point up by number without moving the current record. The result is -1 when the
    // lookup gives null.
    double elevationOf(int pointNo)
    {
        const gv::Value v = points.lookup("Point_No", {gv::Value(pointNo)}, "Elevation");
        return v.isNull() ? -1 : v.real();
    }
};
