/*
 * Builds meshes from the renderers and inspects the triangles directly, without drawing anything.
 * The helpers collect a renderer's faces and test them against its bounds and its middle. The
 * tests then cover boxes and figures, a house whose roof can be hidden, the outline hull,
 * camera-facing quads, and which renderers of a world count as drawn. Styles are checked along
 * with positions, since colour, pass and culling side travel with each face.
 */
#include "platform/core/World.h"
#include "platform/visual/BoxRenderer.h"
#include "platform/visual/DiscRenderer.h"
#include "platform/visual/FigureRenderer.h"
#include "platform/visual/LabelRenderer.h"
#include "platform/visual/QuadRenderer.h"
#include "platform/visual/Renderer.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>

namespace kestrel::test {
namespace {

// The faces are returned by value because the builder holding them ends with this call. The
// default view will do for shapes that do not turn towards the camera; the billboard test passes
// its own.
std::vector<MeshFace> Faces(const Renderer& renderer, ViewContext view = {}) {
    MeshBuilder builder;
    renderer.BuildMesh(builder, view);
    return builder.faces();
}

bool AllInside(const std::vector<MeshFace>& faces, const Bounds& bounds) {
    // The bounds grow by 1e-4 on each side, so that rounding in the transformed corners does not
    // fail a point lying right on the surface.
    Bounds grown{bounds.min - glm::vec3(1e-4f), bounds.max + glm::vec3(1e-4f)};
    // An empty list passes this check too, so callers test the number of faces separately.
    return std::all_of(faces.begin(), faces.end(), [&](const MeshFace& f) {
        return grown.Contains(f.points[0]) && grown.Contains(f.points[1]) && grown.Contains(f.points[2]);
    });
}

// Every face's normal points away from the shape's middle: the renderer culls by it.
bool NormalsPointOut(const std::vector<MeshFace>& faces, glm::vec3 middle) {
    // The vector from the middle to the face's centre must lean the same way as the normal. This
    // holds for a convex shape such as the box; a shape with hollows could fail it with correct
    // normals.
    return std::all_of(faces.begin(), faces.end(),
                       [&](const MeshFace& f) { return glm::dot(f.normal, f.centroid() - middle) > 0; });
}

TEST(MeshTest, ShapesStayInTheirBoundsWithOutwardNormals) {
    World world;
    GameObject& object = world.CreateObject("Shapes");
    object.transform().SetPosition({3, 0, -2});
    object.transform().SetEulerAngles({0, 30, 0});
    // The uneven scale, together with the turn and the offset, makes the box fail if its mesh and
    // its bounds apply the transform differently.
    object.transform().SetLocalScale({2, 1, 1});

    BoxRenderer& box = object.AddComponent<BoxRenderer>();
    box.center = {0, 1, 0};
    box.size = {2, 2, 3};
    auto boxFaces = Faces(box);
    // Six sides of two triangles each.
    EXPECT_EQ(boxFaces.size(), 12u);
    EXPECT_TRUE(AllInside(boxFaces, box.bounds()));
    EXPECT_TRUE(NormalsPointOut(boxFaces, box.bounds().center()));

    for (FigureShape shape :
         {FigureShape::Column, FigureShape::Cone, FigureShape::Block, FigureShape::Barrel,
          FigureShape::Pyramid, FigureShape::Dome, FigureShape::Hourglass, FigureShape::Crystal}) {
        FigureRenderer& figure = world.CreateObject("Figure").AddComponent<FigureRenderer>();
        figure.shape = shape;
        figure.stance = WeaponStance::LongGun;
        // With the outline on, the grown hull has to fit into bounds() as well, not just the
        // figure itself.
        figure.outline = true;
        auto faces = Faces(figure);
        EXPECT_FALSE(faces.empty());
        EXPECT_TRUE(AllInside(faces, figure.bounds())) << int(shape);
    }
}

TEST(MeshTest, HiddenRoofOpensTheHouse) {
    World world;
    BoxRenderer& house = world.CreateObject("House").AddComponent<BoxRenderer>();
    // The walls run from y = 0 to y = 2: centre 1, plus and minus half the height of 2. The
    // heights checked below build on this.
    house.center = {0, 1, 0};
    house.size = {4, 2, 4};
    house.hasRoof = true;
    house.SetColor({0.8f, 0.8f, 0.7f, 1});

    auto highest = [](const std::vector<MeshFace>& faces) {
        // The start value lies below any height used here, so the first point replaces it.
        float y = -1e9f;
        for (const MeshFace& f : faces)
            for (const glm::vec3& p : f.points) y = std::max(y, p.y);
        return y;
    };
    auto withColor = [](const std::vector<MeshFace>& faces, Color c) {
        // Colours are compared exactly, which works because the style holds the colour as it was
        // set, before any lighting.
        return std::count_if(faces.begin(), faces.end(),
                             [&](const MeshFace& f) { return f.style.color == c; });
    };
    auto roofed = Faces(house);
    // The walls end at 2 and the roof, at its default height, adds 1.
    EXPECT_NEAR(highest(roofed), 3.0f, 1e-5f);
    EXPECT_GT(withColor(roofed, house.roofColor), 0);
    // A closed house emits no floor faces; they appear only once the roof is hidden.
    EXPECT_EQ(withColor(roofed, house.floorColor), 0);

    house.SetRoofVisible(false);
    auto open = Faces(house);
    EXPECT_NEAR(highest(open), 2.0f, 1e-5f);
    EXPECT_EQ(withColor(open, house.roofColor), 0);
    EXPECT_EQ(withColor(open, house.floorColor), 2) << "the floor: one quad facing up";
    // No lid: nothing faces up at the top.
    EXPECT_TRUE(std::none_of(open.begin(), open.end(),
                             [](const MeshFace& f) { return f.normal.y > 0.9f && f.points[0].y > 1.99f; }));
}

TEST(MeshTest, OutlineIsAGrownHullDrawnFirstFromInside) {
    World world;
    FigureRenderer& figure = world.CreateObject("Hero").AddComponent<FigureRenderer>();
    figure.SetColor({0.2f, 0.4f, 0.9f, 0.5f});
    // Taken before the outline is switched on, as the count to compare with.
    auto plain = Faces(figure);
    figure.outline = true;
    auto outlined = Faces(figure);
    // The hull repeats each face of the figure once, so the total doubles.
    ASSERT_EQ(outlined.size(), plain.size() * 2);
    std::size_t hull = 0;
    for (const MeshFace& f : outlined) {
        // Pass 0 marks the hull, and the figure's own faces lie in another pass.
        if (f.style.pass != 0) continue;
        ++hull;
        // Dropping the front faces leaves the far inside of the hull, so the figure covers it
        // except for a rim around the edge.
        EXPECT_EQ(f.style.cull, FaceCull::Front);
        EXPECT_FALSE(f.style.lit);
        EXPECT_FLOAT_EQ(f.style.color.a, figure.outlineColor.a * 0.5f) << "fades with the figure";
    }
    // Without this count the loop would also pass if no face were in pass 0.
    EXPECT_EQ(hull, plain.size());
}

TEST(MeshTest, BillboardsFaceTheCamera) {
    World world;
    GameObject& item = world.CreateObject("Item");
    item.transform().SetPosition({1, 2, 3});
    item.transform().SetEulerAngles({0, 70, 0});  // the object's own turn does not matter
    QuadRenderer& quad = item.AddComponent<QuadRenderer>();
    quad.sprite = "item/bomb";
    quad.size = {2, 1};
    ViewContext view;
    // The three view axes must be unit length and at right angles, as the dot products below
    // measure along them. Here the camera looks 45 degrees down, and forward and up give 0 * 0 - 1
    // * 1 + 1 * 1 = 0.
    view.forward = glm::normalize(glm::vec3(0, -1, 1));
    view.up = glm::normalize(glm::vec3(0, 1, 1));
    view.right = {1, 0, 0};
    auto faces = Faces(quad, view);
    ASSERT_EQ(faces.size(), 2u);
    for (const MeshFace& f : faces) {
        EXPECT_NEAR(glm::dot(f.normal, -view.forward), 1, 1e-4f);
        // The style holds a pointer, so null must end the test before it is read. The builder is
        // already gone, so the string must live outside it.
        ASSERT_NE(f.style.sprite, nullptr);
        EXPECT_EQ(*f.style.sprite, "item/bomb");
        for (const glm::vec3& p : f.points) {
            glm::vec3 d = p - glm::vec3(1, 2, 3);
            // Each point is a corner, half the size away from the item's position: 2 / 2 = 1 along
            // right and 1 / 2 = 0.5 along up.
            EXPECT_NEAR(std::fabs(glm::dot(d, view.right)), 1.0f, 1e-4f);
            EXPECT_NEAR(std::fabs(glm::dot(d, view.up)), 0.5f, 1e-4f);
        }
    }
}

TEST(MeshTest, DrawnRenderersOfTheWorld) {
    World world;
    DiscRenderer& zone = world.CreateObject("Zone").AddComponent<DiscRenderer>();
    LabelRenderer& label = world.CreateObject("Name").AddComponent<LabelRenderer>();
    label.text = "Tom";
    GameObject& parent = world.CreateObject("Parent");
    BoxRenderer& child = world.CreateObject("Child").AddComponent<BoxRenderer>();
    child.transform().SetParent(&parent.transform());
    // The vectors are compared in order, so the renderers must come back in the order they were
    // created.
    EXPECT_EQ(Renderer::All(world), (std::vector<Renderer*>{&zone, &label, &child}));

    zone.visible = false;
    // The child's own object stays active; it drops out because its parent is inactive. The zone
    // goes by its visible flag and the label, below, by being disabled, so each way of hiding is
    // tried once.
    parent.SetActive(false);
    EXPECT_EQ(Renderer::All(world), (std::vector<Renderer*>{&label}));
    label.SetEnabled(false);
    EXPECT_TRUE(Renderer::All(world).empty());
}

}  // namespace
}  // namespace kestrel::test
