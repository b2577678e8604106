// The only file that includes the SVG parser library: its headers are heavy to compile.
#include "SVGParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <svgpp/policy/xml/libxml2.hpp>
#include <svgpp/svgpp.hpp>

#include <boost/mpl/set.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace iplug::igraphics
{

namespace
{

namespace tag = svgpp::tag;

using Matrix6 = boost::array<double, 6>;
using Point = SVGImage::Point;

// Lengths beyond this count are dropped from a shape's dash list.
constexpr int MAX_DASHES = 8;
// Limits how many href hops FindGradient follows when inheriting gradient attributes.
constexpr int MAX_GRADIENT_REFERENCES = 16;

// ---------------------------------------------------------------------------------------------
// Units

// Pixels per unit at the given resolution; user units are pixels.
double PixelsPerUnit(const char* units, double dpi)
{
  struct Unit
  {
    const char* name;
    double perInch;
  };
  // Example: "mm" at 96 dpi gives 96 / 25.4, about 3.78 pixels per unit. Null or unknown units
  // give 1, so the output stays in pixels.
  static constexpr Unit UNITS[] = {{"pt", 72.0}, {"pc", 6.0}, {"mm", 25.4}, {"cm", 2.54}, {"in", 1.0}};
  if (units)
    for (const Unit& unit : UNITS)
      if (std::strcmp(units, unit.name) == 0)
        return dpi / unit.perInch;
  return 1.0;
}

// Lengths in user units: absolute units at the document's resolution, percentages of the
// current viewport.
using LengthFactory = svgpp::factory::length::unitless<double, double, tag::length_units::in>;

// Gradient geometry keeps percentages apart: for object-bounding-box gradients they are
// fractions of the box, for user-space gradients fractions of the viewport.
struct GradientLength
{
  double mValue = 0.0;
  bool mPercent = false;

  // Example: 50% is stored as 0.5, and resolving it against 200 gives 100.
  double Resolve(double reference) const { return mPercent ? mValue * reference : mValue; }
};

class GradientLengthFactory
{
public:
  using length_type = GradientLength;
  using number_type = double;

  explicit GradientLengthFactory(const LengthFactory& lengths) : mLengths(lengths) {}

  template <class Units> length_type create_length(number_type number, Units units) const
  {
    // An absolute or relative length is converted to user units at once by the document's factory.
    return {mLengths.create_length(number, units), false};
  }

  length_type create_length(number_type number, tag::length_units::percent) const
  {
    // A percentage is kept as a fraction, because its reference (box or viewport) is known only
    // when a shape uses the gradient.
    return {number / 100.0, true};
  }

  template <class Dimension>
  length_type create_length(number_type number, tag::length_units::percent, Dimension) const
  {
    return {number / 100.0, true};
  }

private:
  const LengthFactory& mLengths;
};

// ---------------------------------------------------------------------------------------------
// Errors: an attribute or element the parser cannot use is skipped, as browsers do; only a
// document that is not SVG at all fails.

template <class BaseContext> struct LenientErrors
{
  using context_type = BaseContext;

  template <class Context, class XMLElement, class ElementName>
  static bool unknown_element(const Context&, const XMLElement&, const ElementName&)
  {
    return true;
  }

  template <class Context, class XMLAttribute, class AttributeName, class NamespaceId>
  static bool unknown_attribute(const Context&, const XMLAttribute&, const AttributeName&, NamespaceId,
                                tag::source::attribute)
  {
    return true;
  }

  template <class Context, class XMLAttribute, class AttributeName>
  static bool unknown_attribute(const Context&, const XMLAttribute&, const AttributeName&, tag::source::css)
  {
    return true;
  }

  template <class Context, class AttributeId>
  static bool unexpected_attribute(const Context&, AttributeId, tag::source::attribute)
  {
    return true;
  }

  template <class Context, class AttributeTag>
  static bool required_attribute_not_found(const Context&, AttributeTag)
  {
    return true;
  }

  template <class Context, class AttributeTag, class AttributeValue>
  static bool parse_failed(const Context&, AttributeTag, const AttributeValue&)
  {
    // A value that fails to parse causes no set call, so the field keeps its inherited or default
    // value.
    return true;
  }

  template <class Context, class XMLElement> static bool unexpected_element(const Context&, const XMLElement&)
  {
    return true;
  }

  template <class Context, class AttributeTag> static bool negative_value(const Context&, AttributeTag)
  {
    return true;
  }
};

// ---------------------------------------------------------------------------------------------
// Paints and inherited style

IColor RGB(int rgb, double opacity)
{
  // Opacity is clamped to [0, 1] and rounded to the nearest step. Example: 0.5 becomes
  // lround(127.5) = 128.
  const int alpha = static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
  return {alpha, (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
}

struct PaintSpec
{
  enum class EKind
  {
    None,
    Color,
    CurrentColor,
    Reference
  };

  PaintSpec(EKind kind = EKind::None, int rgb = 0) : mKind(kind), mRGB(rgb) {}

  EKind mKind;
  int mRGB;
  std::string mReference;
  // Used when the reference names no usable gradient.
  EKind mFallback = EKind::None;
};

struct Style
{
  // The initial fill is black (rgb 0) and the initial stroke is none.
  PaintSpec mFill{PaintSpec::EKind::Color};
  PaintSpec mStroke;
  double mFillOpacity = 1.0;
  double mStrokeOpacity = 1.0;
  double mStrokeWidth = 1.0;
  double mMiterLimit = 4.0;
  std::vector<double> mDashes;
  double mDashOffset = 0.0;
  ELineJoin mJoin = ELineJoin::Miter;
  ELineCap mCap = ELineCap::Butt;
  int mCurrentColor = 0;
  bool mVisible = true;
};

struct Bounds
{
  double mL = 0.0, mT = 0.0, mR = 0.0, mB = 0.0;
  bool mEmpty = true;

  void Add(double x, double y)
  {
    // The first point sets every edge. After that, edges only widen.
    if (mEmpty)
    {
      mL = mR = x;
      mT = mB = y;
      mEmpty = false;
      return;
    }
    mL = std::min(mL, x);
    mR = std::max(mR, x);
    mT = std::min(mT, y);
    mB = std::max(mB, y);
  }
};

// Extremes of one coordinate of a cubic segment: the roots of its derivative inside (0, 1).
template <class Add> void CubicExtremes(double p0, double p1, double p2, double p3, Add add)
{
  // These are the coefficients of the derivative divided by three: a t^2 + b t + c. Their roots
  // give the turning points of that coordinate.
  const double a = -p0 + 3 * p1 - 3 * p2 + p3;
  const double b = 2 * (p0 - 2 * p1 + p2);
  const double c = p1 - p0;
  auto at = [&](double t)
  {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
  };
  auto consider = [&](double t)
  {
    // Only interior roots count. The end points are added by PathBounds itself.
    if (t > 0 && t < 1)
      add(at(t));
  };
  // With a near zero, the derivative is linear and has one root, unless b is near zero as well.
  if (std::abs(a) < 1e-12)
  {
    if (std::abs(b) > 1e-12)
      consider(-c / b);
    return;
  }
  const double d = b * b - 4 * a * c;
  // With no real roots, the coordinate is monotonic, so the end points already bound it.
  if (d < 0)
    return;
  const double s = std::sqrt(d);
  consider((-b + s) / (2 * a));
  consider((-b - s) / (2 * a));
}

Bounds PathBounds(const std::vector<SVGImage::Path>& paths)
{
  Bounds bounds;
  // Every stored path has at least four points, because EndPath keeps no shorter one. So p[0]
  // exists.
  for (const SVGImage::Path& path : paths)
  {
    const std::vector<Point>& p = path.mPoints;
    bounds.Add(p[0].x, p[0].y);
    for (size_t i = 1; i + 2 < p.size(); i += 3)
    {
      const Point& s = p[i - 1];
      bounds.Add(p[i + 2].x, p[i + 2].y);
      // Each extreme is added with the start point's other coordinate, which is already inside the
      // box. So only the axis being measured widens.
      CubicExtremes(s.x, p[i].x, p[i + 1].x, p[i + 2].x, [&](double x) { bounds.Add(x, s.y); });
      CubicExtremes(s.y, p[i].y, p[i + 1].y, p[i + 2].y, [&](double y) { bounds.Add(s.x, y); });
    }
  }
  return bounds;
}

// ---------------------------------------------------------------------------------------------
// Gradients, read on demand when a paint refers to one

struct GradientSpec
{
  bool mRadial = false;
  std::optional<GradientLength> mX1, mY1, mX2, mY2, mCX, mCY, mR;
  std::optional<bool> mObjectBoundingBox;
  std::optional<IMatrix> mTransform;
  std::optional<SVGImage::ESpread> mSpread;
  std::vector<SVGImage::GradientStop> mStops;
  bool mHasStops = false;
  std::string mHref;

  // Fills what this gradient leaves unspecified from the one it references.
  void InheritFrom(const GradientSpec& other)
  {
    // Geometry is inherited only between gradients of the same kind. Units, transform, spread and
    // stops are inherited across kinds.
    if (other.mRadial == mRadial)
    {
      for (auto [mine, theirs] : {std::pair{&mX1, &other.mX1},
                                  {&mY1, &other.mY1},
                                  {&mX2, &other.mX2},
                                  {&mY2, &other.mY2},
                                  {&mCX, &other.mCX},
                                  {&mCY, &other.mCY},
                                  {&mR, &other.mR}})
        if (!*mine)
          *mine = *theirs;
    }
    if (!mObjectBoundingBox)
      mObjectBoundingBox = other.mObjectBoundingBox;
    if (!mTransform)
      mTransform = other.mTransform;
    if (!mSpread)
      mSpread = other.mSpread;
    // Stops come as a whole set: a gradient with any stop of its own takes none from the
    // referenced one.
    if (!mHasStops)
    {
      mStops = other.mStops;
      mHasStops = other.mHasStops;
    }
  }
};

// Both gradient contexts read lengths through the same factory.
class GradientLengths
{
public:
  using length_factory_type = GradientLengthFactory;

  explicit GradientLengths(const GradientLengthFactory& lengths) : mLengths(lengths) {}

  const GradientLengthFactory& length_factory() const { return mLengths; }

private:
  GradientLengthFactory mLengths;
};

class GradientContext : public GradientLengths
{
public:
  GradientContext(const LengthFactory& lengths, bool radial) : GradientLengths(GradientLengthFactory(lengths))
  {
    mSpec.mRadial = radial;
  }

  void on_exit_element() {}

  void set(tag::attribute::x1, GradientLength v) { mSpec.mX1 = v; }
  void set(tag::attribute::y1, GradientLength v) { mSpec.mY1 = v; }
  void set(tag::attribute::x2, GradientLength v) { mSpec.mX2 = v; }
  void set(tag::attribute::y2, GradientLength v) { mSpec.mY2 = v; }
  void set(tag::attribute::cx, GradientLength v) { mSpec.mCX = v; }
  void set(tag::attribute::cy, GradientLength v) { mSpec.mCY = v; }
  void set(tag::attribute::r, GradientLength v) { mSpec.mR = v; }
  void set(tag::attribute::gradientUnits, tag::value::userSpaceOnUse) { mSpec.mObjectBoundingBox = false; }
  void set(tag::attribute::gradientUnits, tag::value::objectBoundingBox) { mSpec.mObjectBoundingBox = true; }
  void set(tag::attribute::spreadMethod, tag::value::pad) { mSpec.mSpread = SVGImage::ESpread::Pad; }
  void set(tag::attribute::spreadMethod, tag::value::reflect) { mSpec.mSpread = SVGImage::ESpread::Reflect; }
  void set(tag::attribute::spreadMethod, tag::value::repeat) { mSpec.mSpread = SVGImage::ESpread::Repeat; }

  template <class IRI> void set(tag::attribute::xlink::href, tag::iri_fragment, const IRI& fragment)
  {
    mSpec.mHref.assign(boost::begin(fragment), boost::end(fragment));
  }

  template <class Tag, class... Args> void set(Tag, const Args&...) {}

  void transform_matrix(const Matrix6& m)
  {
    IMatrix t = mSpec.mTransform.value_or(IMatrix());
    // Each transform item composes onto what is already stored, in document order.
    mSpec.mTransform = t.Transform({m[0], m[1], m[2], m[3], m[4], m[5]});
  }

  void AddStop(double offset, int rgb, double opacity)
  {
    // Offsets never go backwards along a gradient.
    const double last = mSpec.mStops.empty() ? 0.0 : mSpec.mStops.back().mOffset;
    // Clamping to [previous offset, 1] keeps offsets non-decreasing. Example: stops at 0.5 then
    // 0.3 store 0.5 then 0.5.
    mSpec.mStops.push_back({RGB(rgb, opacity), static_cast<float>(std::clamp(offset, last, 1.0))});
    mSpec.mHasStops = true;
  }

  GradientSpec mSpec;
};

class StopContext : public GradientLengths
{
public:
  explicit StopContext(GradientContext& gradient) : GradientLengths(gradient), mGradient(gradient) {}

  // The stop is added only at the end of the element, once all its attributes are read. A
  // currentColor stop takes the stop's own color attribute, which is black when absent.
  void on_exit_element() { mGradient.AddStop(mOffset, mCurrent ? mColor : mRGB, mOpacity); }

  void set(tag::attribute::offset, double offset) { mOffset = offset; }
  void set(tag::attribute::stop_opacity, double opacity) { mOpacity = opacity; }
  void set(tag::attribute::stop_color, int rgb)
  {
    mRGB = rgb;
    mCurrent = false;
  }
  void set(tag::attribute::stop_color, tag::value::currentColor) { mCurrent = true; }
  void set(tag::attribute::color, int rgb) { mColor = rgb; }

  template <class Tag, class... Args> void set(Tag, const Args&...) {}

private:
  GradientContext& mGradient;
  double mOffset = 0.0;
  double mOpacity = 1.0;
  int mRGB = 0;
  int mColor = 0;
  bool mCurrent = false;
};

struct GradientContextFactories
{
  // Every child context of a gradient is a StopContext. The traversal visits stop elements only.
  template <class ParentContext, class ElementTag> struct apply
  {
    using type = svgpp::factory::context::on_stack<StopContext>;
  };
};

using GradientAttributes =
    boost::mpl::set<tag::attribute::x1, tag::attribute::y1, tag::attribute::x2, tag::attribute::y2,
                    tag::attribute::cx, tag::attribute::cy, tag::attribute::r, tag::attribute::gradientUnits,
                    tag::attribute::gradientTransform, tag::attribute::spreadMethod,
                    tag::attribute::xlink::href, boost::mpl::pair<tag::element::stop, tag::attribute::offset>,
                    tag::attribute::stop_color, tag::attribute::stop_opacity, tag::attribute::color>::type;

using GradientTraversal = svgpp::document_traversal<
    svgpp::processed_elements<boost::mpl::set<tag::element::linearGradient, tag::element::radialGradient,
                                              tag::element::stop>::type>,
    svgpp::processed_attributes<GradientAttributes>, svgpp::context_factories<GradientContextFactories>,
    svgpp::length_policy<svgpp::policy::length::forward_to_method<GradientLengths>>,
    svgpp::error_policy<LenientErrors<GradientLengths>>>;

// ---------------------------------------------------------------------------------------------
// The document

class Document
{
public:
  Document(xmlDocPtr doc, const char* units, double dpi) : mUnitScale(1.0 / PixelsPerUnit(units, dpi))
  {
    // Absolute units convert at the given resolution. Font-relative units use a fixed 16-pixel em
    // and an 8-pixel ex.
    mLengths.set_absolute_units_coefficient(dpi, tag::length_units::in());
    mLengths.set_em_coefficient(16.0);
    mLengths.set_ex_coefficient(8.0);
    CollectIds(xmlDocGetRootElement(doc));
  }

  LengthFactory mLengths;
  // The inverse of PixelsPerUnit, so output is in the requested units. Example: mm at 96 dpi gives
  // about 0.2646 per pixel.
  const double mUnitScale;
  SVGImage mImage;
  double mViewportWidth = 0.0;
  double mViewportHeight = 0.0;

  std::optional<GradientSpec> FindGradient(const std::string& id) const
  {
    std::optional<GradientSpec> description = ReadGradient(id);
    if (!description)
      return description;
    // The seen set stops cycles, and the depth cap stops long chains. Example: a gradient whose
    // href points back to itself inherits nothing.
    std::unordered_set<std::string> seen{id};
    std::string next = description->mHref;
    for (int depth = 0; depth < MAX_GRADIENT_REFERENCES && !next.empty() && seen.insert(next).second; ++depth)
    {
      const std::optional<GradientSpec> referenced = ReadGradient(next);
      if (!referenced)
        break;
      description->InheritFrom(*referenced);
      next = referenced->mHref;
    }
    return description;
  }

private:
  void CollectIds(xmlNode* node)
  {
    for (; node; node = node->next)
    {
      if (node->type != XML_ELEMENT_NODE)
        continue;
      if (xmlChar* id = xmlGetProp(node, BAD_CAST "id"))
      {
        // Emplace keeps the first element for a repeated id.
        mIds.emplace(reinterpret_cast<const char*>(id), node);
        xmlFree(id);
      }
      CollectIds(node->children);
    }
  }

  // The gradient is parsed again on each lookup, and its attribute values are resolved with the
  // document's current length settings.
  std::optional<GradientSpec> ReadGradient(const std::string& id) const
  {
    const auto found = mIds.find(id);
    if (found == mIds.end())
      return std::nullopt;
    xmlNode* node = found->second;
    const char* name = reinterpret_cast<const char*>(node->name);
    const bool radial = std::strcmp(name, "radialGradient") == 0;
    if (!radial && std::strcmp(name, "linearGradient") != 0)
      return std::nullopt;
    // Only the gradient's own attributes and its stop children are read here, not the document's
    // style context.
    GradientContext context(mLengths, radial);
    const bool loaded =
        radial ? GradientTraversal::load_expected_element(node, context, tag::element::radialGradient())
               : GradientTraversal::load_expected_element(node, context, tag::element::linearGradient());
    if (!loaded)
      return std::nullopt;
    return context.mSpec;
  }

  std::unordered_map<std::string, xmlNode*> mIds;
};

// Image coordinates -> gradient space, from the gradient's geometry in the shape's user space;
// none when the geometry collapses (a zero-length vector or radius).
std::optional<IMatrix> GradientTransform(const GradientSpec& g, const Bounds& box, const IMatrix& ctm,
                                         const Document& doc)
{
  // Gradient units default to objectBoundingBox when no gradient in the chain sets them.
  const bool bbox = g.mObjectBoundingBox.value_or(true);
  const double w = bbox ? 1.0 : doc.mViewportWidth;
  const double h = bbox ? 1.0 : doc.mViewportHeight;
  // A user-space percentage radius is resolved against the normalised diagonal, sqrt((w^2 + h^2) /
  // 2).
  const double diagonal = bbox ? 1.0 : std::sqrt((w * w + h * h) / 2.0);

  IMatrix forward = ctm;
  if (bbox)
    forward.Transform({box.mR - box.mL, 0, 0, box.mB - box.mT, box.mL, box.mT});
  if (g.mTransform)
    forward.Transform(*g.mTransform);

  if (g.mRadial)
  {
    const GradientLength half{0.5, true};
    const double cx = g.mCX.value_or(half).Resolve(w);
    const double cy = g.mCY.value_or(half).Resolve(h);
    const double r = g.mR.value_or(half).Resolve(diagonal);
    // Radial: the unit circle is scaled by r and moved to (cx, cy). Defaults are 50% for each.
    forward.Transform({r, 0, 0, r, cx, cy});
  }
  else
  {
    const double x1 = g.mX1.value_or(GradientLength{0.0, true}).Resolve(w);
    const double y1 = g.mY1.value_or(GradientLength{0.0, true}).Resolve(h);
    const double x2 = g.mX2.value_or(GradientLength{1.0, true}).Resolve(w);
    const double y2 = g.mY2.value_or(GradientLength{0.0, true}).Resolve(h);
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // Gradient space y runs from (x1, y1) to (x2, y2); x runs along the normal.
    forward.Transform({dy, -dx, dx, dy, x1, y1});
  }
  // Inversion fails when the mapping is singular. Examples are x1 == x2 with y1 == y2, a zero r,
  // or a flat box under user-space units.
  if (!forward.Invert())
    return std::nullopt;
  return forward;
}

// ---------------------------------------------------------------------------------------------
// Element contexts

class BaseContext
{
public:
  using length_factory_type = LengthFactory;

  BaseContext(Document& doc, const IMatrix& transform) : mDoc(doc), mTransform(transform) {}

  // A child starts with the parent's inherited style and transform; opacity multiplies down.
  explicit BaseContext(BaseContext& parent)
      : mDoc(parent.mDoc), mStyle(parent.mStyle), mTransform(parent.mTransform), mOpacity(parent.mOpacity),
        mDisplayed(parent.mDisplayed)
  {
  }

  const LengthFactory& length_factory() const { return mDoc.mLengths; }

  void on_exit_element() {}

  void transform_matrix(const Matrix6& m) { mTransform.Transform({m[0], m[1], m[2], m[3], m[4], m[5]}); }
  void transform_translate(double x, double y) { mTransform.Translate(x, y); }
  void transform_scale(double x, double y) { mTransform.Scale(x, y); }

  void set(tag::attribute::fill, tag::value::none) { mStyle.mFill = {PaintSpec::EKind::None}; }
  void set(tag::attribute::fill, tag::value::currentColor)
  {
    mStyle.mFill = {PaintSpec::EKind::CurrentColor};
  }
  void set(tag::attribute::fill, int rgb) { mStyle.mFill = {PaintSpec::EKind::Color, rgb}; }
  void set(tag::attribute::stroke, tag::value::none) { mStyle.mStroke = {PaintSpec::EKind::None}; }
  void set(tag::attribute::stroke, tag::value::currentColor)
  {
    mStyle.mStroke = {PaintSpec::EKind::CurrentColor};
  }
  void set(tag::attribute::stroke, int rgb) { mStyle.mStroke = {PaintSpec::EKind::Color, rgb}; }

  template <class Paint, class IRI, class... Fallback>
  void set(Paint, tag::iri_fragment, const IRI& fragment, const Fallback&... fallback)
  {
    // Only fill and stroke can carry a paint reference.
    static_assert(std::is_same_v<Paint, tag::attribute::fill> ||
                  std::is_same_v<Paint, tag::attribute::stroke>);
    PaintSpec description{PaintSpec::EKind::Reference};
    description.mReference.assign(boost::begin(fragment), boost::end(fragment));
    (SetFallback(description, fallback), ...);
    (std::is_same_v<Paint, tag::attribute::fill> ? mStyle.mFill : mStyle.mStroke) = description;
  }

  void set(tag::attribute::fill_opacity, double v) { mStyle.mFillOpacity = std::clamp(v, 0.0, 1.0); }
  void set(tag::attribute::stroke_opacity, double v) { mStyle.mStrokeOpacity = std::clamp(v, 0.0, 1.0); }
  void set(tag::attribute::opacity, double v) { mOpacity *= std::clamp(v, 0.0, 1.0); }
  // A negative width becomes zero, and a miter limit below one becomes one.
  void set(tag::attribute::stroke_width, double v) { mStyle.mStrokeWidth = std::max(v, 0.0); }
  void set(tag::attribute::stroke_miterlimit, double v) { mStyle.mMiterLimit = std::max(v, 1.0); }
  void set(tag::attribute::stroke_dashoffset, double v) { mStyle.mDashOffset = v; }
  void set(tag::attribute::stroke_dasharray, tag::value::none) { mStyle.mDashes.clear(); }

  template <class Range> void set(tag::attribute::stroke_dasharray, const Range& lengths)
  {
    // Stored as given, without checks. SetDashes validates and expands the list when the shape is
    // built.
    mStyle.mDashes.assign(boost::begin(lengths), boost::end(lengths));
  }

  void set(tag::attribute::stroke_linejoin, tag::value::miter) { mStyle.mJoin = ELineJoin::Miter; }
  void set(tag::attribute::stroke_linejoin, tag::value::round) { mStyle.mJoin = ELineJoin::Round; }
  void set(tag::attribute::stroke_linejoin, tag::value::bevel) { mStyle.mJoin = ELineJoin::Bevel; }
  void set(tag::attribute::stroke_linecap, tag::value::butt) { mStyle.mCap = ELineCap::Butt; }
  void set(tag::attribute::stroke_linecap, tag::value::round) { mStyle.mCap = ELineCap::Round; }
  void set(tag::attribute::stroke_linecap, tag::value::square) { mStyle.mCap = ELineCap::Square; }
  void set(tag::attribute::color, int rgb) { mStyle.mCurrentColor = rgb; }
  // The flag is copied into children, so display none hides every descendant's shapes.
  void set(tag::attribute::display, tag::value::none) { mDisplayed = false; }
  // Unlike display, a child can set visibility back to visible.
  void set(tag::attribute::visibility, tag::value::visible) { mStyle.mVisible = true; }
  void set(tag::attribute::visibility, tag::value::hidden) { mStyle.mVisible = false; }
  void set(tag::attribute::visibility, tag::value::collapse) { mStyle.mVisible = false; }

  // Everything else (other display values, icc colours, non-local references) changes nothing.
  template <class Tag, class... Args> void set(Tag, const Args&...) {}

protected:
  static void SetFallback(PaintSpec& description, tag::value::none)
  {
    description.mFallback = PaintSpec::EKind::None;
  }
  static void SetFallback(PaintSpec& description, tag::value::currentColor)
  {
    description.mFallback = PaintSpec::EKind::CurrentColor;
  }
  static void SetFallback(PaintSpec& description, int rgb)
  {
    description.mFallback = PaintSpec::EKind::Color;
    description.mRGB = rgb;
  }
  template <class Other> static void SetFallback(PaintSpec&, const Other&) {}

  Document& mDoc;
  Style mStyle;
  IMatrix mTransform;
  double mOpacity = 1.0;
  bool mDisplayed = true;
};

class GroupContext : public BaseContext
{
public:
  explicit GroupContext(BaseContext& parent) : BaseContext(parent) {}
};

// An svg element: its viewport and viewBox become a transform; the outermost one sets the size.
class SvgContext : public BaseContext
{
public:
  SvgContext(Document& doc, const IMatrix& transform) : BaseContext(doc, transform), mRoot(true) {}
  explicit SvgContext(BaseContext& parent) : BaseContext(parent) {}

  void set_viewport(double x, double y, double width, double height)
  {
    // The viewport origin is applied first. The viewBox scale from set_viewbox_transform then
    // composes after it.
    mTransform.Translate(x, y);
    if (mRoot)
    {
      // Only the outermost svg sets the image size, converted to the requested units.
      mDoc.mImage.mWidth = static_cast<float>(width * mDoc.mUnitScale);
      mDoc.mImage.mHeight = static_cast<float>(height * mDoc.mUnitScale);
    }
    SetViewportSize(width, height);
  }

  void set_viewbox_transform(double tx, double ty, double sx, double sy, bool)
  {
    mTransform.Translate(tx, ty).Scale(sx, sy);
  }

  void set_viewbox_size(double width, double height) { SetViewportSize(width, height); }

  // Left empty: the outermost reference viewport is set beforehand by SetReferenceViewport.
  void get_reference_viewport_size(double&, double&) {}

  // Shapes inside are still collected, but each is marked invisible.
  void disable_rendering() { mDisplayed = false; }

private:
  void SetViewportSize(double width, double height)
  {
    mDoc.mLengths.set_viewport_size(width, height);
    mDoc.mViewportWidth = width;
    mDoc.mViewportHeight = height;
  }

  bool mRoot = false;
};

// A path or basic shape: collects its outline in user space and becomes one image shape.
class ShapeContext : public BaseContext
{
public:
  explicit ShapeContext(BaseContext& parent) : BaseContext(parent) {}

  void path_move_to(double x, double y, tag::coordinate::absolute)
  {
    // A move ends the current sub-path, and the next segment starts at this point.
    EndPath();
    mStart = {static_cast<float>(x), static_cast<float>(y)};
    mCurrent.mPoints.push_back(mStart);
  }

  void path_line_to(double x, double y, tag::coordinate::absolute)
  {
    const Point from = Begin();
    const double dx = x - from.x;
    const double dy = y - from.y;
    // A line is stored as a cubic with controls at its thirds. Example: (0,0) to (3,6) gets
    // controls (1,2) and (2,4).
    AddCubic(from.x + dx / 3, from.y + dy / 3, x - dx / 3, y - dy / 3, x, y);
  }

  void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                            tag::coordinate::absolute)
  {
    Begin();
    AddCubic(x1, y1, x2, y2, x, y);
  }

  // Out-of-range arc parameters as SVG defines them: equal end points draw nothing, a zero radius
  // draws a line, negative radii count as positive (radii too small to reach are scaled up by the
  // conversion). The library's own conversion divides by zero on the first two.
  void path_elliptical_arc_to(double rx, double ry, double rotation, bool largeArc, bool sweep, double x,
                              double y, tag::coordinate::absolute)
  {
    const Point from = Begin();
    if (from.x == x && from.y == y)
      return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double phi = rotation * boost::math::constants::degree<double>();
    double cx = 0., cy = 0., theta1 = 0., theta2 = 0.;
    if (rx > 0. && ry > 0.)
      svgpp::arc_endpoint_to_center<double>(from.x, from.y, x, y, rx, ry, phi, largeArc, sweep, cx, cy,
                                            theta1, theta2);
    // A zero radius, or a non-finite conversion result, draws a straight line to the end point.
    if (!(rx > 0. && ry > 0.) || !std::isfinite(cx + cy + theta1 + theta2 + rx + ry))
      return path_line_to(x, y, tag::coordinate::absolute());
    // Theta2 is adjusted so that the sweep flag decides the direction of travel: positive angles
    // when sweeping, negative otherwise.
    if (sweep && theta2 < theta1)
      theta2 += boost::math::constants::two_pi<double>();
    else if (!sweep && theta2 > theta1)
      theta2 -= boost::math::constants::two_pi<double>();
    using Arc = svgpp::arc_to_bezier<double>;
    // The arc is split into cubic pieces of at most a quarter turn each.
    Arc arc(cx, cy, rx, ry, phi, Arc::circle_angle_tag(), theta1, theta2, Arc::max_angle_tag(),
            boost::math::constants::half_pi<double>());
    for (Arc::iterator it(arc); !it.eof(); it.advance())
      AddCubic(it.p1x(), it.p1y(), it.p2x(), it.p2y(), it.p3x(), it.p3y());
  }

  void path_close_subpath()
  {
    if (mCurrent.mPoints.empty())
      return;
    const Point last = mCurrent.mPoints.back();
    // The closing line is added only when the last point differs from the start.
    if (last.x != mStart.x || last.y != mStart.y)
      path_line_to(mStart.x, mStart.y, tag::coordinate::absolute());
    mCurrent.mClosed = true;
    EndPath();
  }

  void path_exit() { EndPath(); }

  void on_exit_element()
  {
    EndPath();
    if (mPaths.empty())
      return;
    SVGImage::Shape shape;
    // Bounds and paints are computed in user space, before TransformPaths. GradientTransform adds
    // the current transform itself.
    const Bounds box = PathBounds(mPaths);
    shape.mFill = MakePaint(mStyle.mFill, mStyle.mFillOpacity, box);
    shape.mStroke = MakePaint(mStyle.mStroke, mStyle.mStrokeOpacity, box);
    const double scale = AverageScale();
    // The stroke width scales by the mean length of the transform's axes. Example: scale(2, 4)
    // gives a factor of 3.
    shape.mStrokeWidth = static_cast<float>(mStyle.mStrokeWidth * scale);
    SetDashes(shape, scale);
    shape.mStrokeLineJoin = mStyle.mJoin;
    shape.mStrokeLineCap = mStyle.mCap;
    shape.mMiterLimit = static_cast<float>(mStyle.mMiterLimit);
    shape.mOpacity = static_cast<float>(mOpacity);
    shape.mVisible = mDisplayed && mStyle.mVisible;
    shape.mPaths = std::move(mPaths);
    TransformPaths(shape.mPaths);
    mDoc.mImage.mShapes.push_back(std::move(shape));
  }

private:
  // A segment after a close (or without any move) starts a new sub-path at the last start point.
  Point Begin()
  {
    // A segment after a close, or one without any move, starts from mStart, which is the last move
    // target or (0, 0).
    if (mCurrent.mPoints.empty())
      mCurrent.mPoints.push_back(mStart);
    return mCurrent.mPoints.back();
  }

  void AddCubic(double x1, double y1, double x2, double y2, double x, double y)
  {
    for (auto [px, py] : {std::pair{x1, y1}, {x2, y2}, {x, y}})
      mCurrent.mPoints.push_back({static_cast<float>(px), static_cast<float>(py)});
  }

  void EndPath()
  {
    // A move with no segment after it has one point and is dropped.
    if (mCurrent.mPoints.size() >= 4)
      mPaths.push_back(std::move(mCurrent));
    mCurrent = {};
  }

  void TransformPaths(std::vector<SVGImage::Path>& paths) const
  {
    for (SVGImage::Path& path : paths)
      for (Point& p : path.mPoints)
      {
        double x = p.x, y = p.y;
        mTransform.TransformPoint(x, y);
        p = {static_cast<float>(x), static_cast<float>(y)};
      }
  }

  double AverageScale() const
  {
    return (std::hypot(mTransform.mXX, mTransform.mYX) + std::hypot(mTransform.mXY, mTransform.mYY)) / 2.0;
  }

  void SetDashes(SVGImage::Shape& shape, double scale) const
  {
    std::vector<double> dashes = mStyle.mDashes;
    double total = 0.0;
    for (double d : dashes)
    {
      // A negative entry or a zero total leaves the dash array empty, which means a solid stroke.
      if (d < 0.0)
        return; // an invalid list means a solid line
      total += d;
    }
    if (total <= 0.0)
      return;
    if (dashes.size() % 2)
      dashes.insert(dashes.end(), dashes.begin(), dashes.end());
    dashes.resize(std::min<size_t>(dashes.size(), MAX_DASHES));
    for (double d : dashes)
      shape.mStrokeDashArray.push_back(static_cast<float>(d * scale));
    shape.mStrokeDashOffset = static_cast<float>(mStyle.mDashOffset * scale);
  }

  SVGImage::Paint ColorPaint(int rgb, double opacity) const
  {
    SVGImage::Paint paint;
    paint.mType = SVGImage::EPaintType::Color;
    paint.mColor = RGB(rgb, opacity);
    return paint;
  }

  SVGImage::Paint MakePaint(const PaintSpec& description, double opacity, const Bounds& box) const
  {
    switch (description.mKind)
    {
    case PaintSpec::EKind::None:
      return {};
    case PaintSpec::EKind::Color:
      return ColorPaint(description.mRGB, opacity);
    case PaintSpec::EKind::CurrentColor:
      return ColorPaint(mStyle.mCurrentColor, opacity);
    case PaintSpec::EKind::Reference:
      break;
    }
    // A reference to a missing, malformed or non-gradient id uses the paint's fallback.
    if (const std::optional<GradientSpec> gradient = mDoc.FindGradient(description.mReference))
      return GradientPaint(*gradient, opacity, box);
    PaintSpec fallback{description.mFallback, description.mRGB};
    // The check only allows non-reference kinds to be passed back to MakePaint, so the fallback
    // step cannot recurse through another lookup.
    return fallback.mKind == PaintSpec::EKind::Reference ? SVGImage::Paint()
                                                         : MakePaint(fallback, opacity, box);
  }

  SVGImage::Paint GradientPaint(const GradientSpec& g, double opacity, const Bounds& box) const
  {
    // A gradient without stops paints nothing.
    if (g.mStops.empty())
      return {};
    // A box without area cannot carry a box-relative gradient.
    if (g.mObjectBoundingBox.value_or(true) && (box.mR - box.mL <= 0 || box.mB - box.mT <= 0))
      return {};
    const std::optional<IMatrix> transform = GradientTransform(g, box, mTransform, mDoc);
    // One stop, or a gradient collapsed to a point, paints its last colour.
    if (g.mStops.size() == 1 || !transform)
    {
      SVGImage::Paint paint;
      paint.mType = SVGImage::EPaintType::Color;
      paint.mColor = g.mStops.back().mColor;
      // The paint opacity scales the stop's own alpha.
      paint.mColor.A = static_cast<int>(std::lround(paint.mColor.A * opacity));
      return paint;
    }
    SVGImage::Paint paint;
    paint.mType = g.mRadial ? SVGImage::EPaintType::RadialGradient : SVGImage::EPaintType::LinearGradient;
    paint.mGradient.mTransform = *transform;
    paint.mGradient.mSpread = g.mSpread.value_or(SVGImage::ESpread::Pad);
    paint.mGradient.mStops = g.mStops;
    for (SVGImage::GradientStop& stop : paint.mGradient.mStops)
      stop.mColor.A = static_cast<int>(std::lround(stop.mColor.A * opacity));
    return paint;
  }

  std::vector<SVGImage::Path> mPaths;
  SVGImage::Path mCurrent;
  Point mStart;
};

using ShapeElements =
    boost::mpl::set<tag::element::path, tag::element::rect, tag::element::circle, tag::element::ellipse,
                    tag::element::line, tag::element::polyline, tag::element::polygon>::type;

struct ContextFactories
{
  template <class ParentContext, class ElementTag> struct apply
  {
    using Child = std::conditional_t<std::is_same_v<ElementTag, tag::element::svg>, SvgContext,
                                     std::conditional_t<boost::mpl::has_key<ShapeElements, ElementTag>::value,
                                                        ShapeContext, GroupContext>>;
    using type = svgpp::factory::context::on_stack<Child>;
  };
};

using StyleAttributes =
    boost::mpl::set<tag::attribute::transform, tag::attribute::fill, tag::attribute::fill_opacity,
                    tag::attribute::stroke, tag::attribute::stroke_opacity, tag::attribute::stroke_width,
                    tag::attribute::stroke_miterlimit, tag::attribute::stroke_dasharray,
                    tag::attribute::stroke_dashoffset, tag::attribute::stroke_linejoin,
                    tag::attribute::stroke_linecap, tag::attribute::opacity, tag::attribute::color,
                    tag::attribute::display, tag::attribute::visibility>::type;

using ShapeAttributes =
    boost::mpl::fold<boost::mpl::protect<boost::mpl::joint_view<svgpp::traits::shapes_attributes_by_element,
                                                                svgpp::traits::viewport_attributes>>,
                     StyleAttributes, boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type;

// Paths in absolute cubic segments; arcs come to the shape, which handles their degenerate cases.
struct ArcsByShapes : svgpp::policy::path::minimal
{
  // Arcs are passed to the shape context uncovered. Lines and quadratics arrive as cubics.
  static const bool arc_as_cubic_bezier = false;
};

using DocumentTraversal = svgpp::document_traversal<
    svgpp::processed_elements<boost::mpl::insert<ShapeElements, tag::element::svg, tag::element::g>::type>,
    svgpp::processed_attributes<ShapeAttributes>, svgpp::context_factories<ContextFactories>,
    svgpp::viewport_policy<svgpp::policy::viewport::as_transform>, svgpp::path_policy<ArcsByShapes>,
    svgpp::length_policy<svgpp::policy::length::forward_to_method<BaseContext>>,
    svgpp::error_policy<LenientErrors<BaseContext>>>;

// ---------------------------------------------------------------------------------------------
// Reading the XML safely

// Entity references are refused outright: expanding them is how hostile documents grow.
bool HasEntityReferences(const xmlNode* node)
{
  for (; node; node = node->next)
  {
    // Attribute values are searched as well as child nodes, so a reference anywhere rejects the
    // document.
    if (node->type == XML_ENTITY_REF_NODE)
      return true;
    if (node->type == XML_ELEMENT_NODE)
    {
      for (const xmlAttr* attr = node->properties; attr; attr = attr->next)
        if (HasEntityReferences(attr->children))
          return true;
      if (HasEntityReferences(node->children))
        return true;
    }
  }
  return false;
}

struct DocumentDeleter
{
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Width and height default to 100 % of the viewport; for the outermost element that is its
// viewBox, which makes a document with only a viewBox exactly that size.
void SetReferenceViewport(Document& document, xmlNode* root)
{
  // Without a usable viewBox, the reference viewport is 100 by 100.
  double size[4] = {0, 0, 100, 100};
  if (xmlChar* viewBox = xmlGetProp(root, BAD_CAST "viewBox"))
  {
    const char* p = reinterpret_cast<const char*>(viewBox);
    double values[4];
    int n = 0;
    // Reads up to four numbers separated by whitespace or commas, and stops at the first token
    // that is not a number. Example: "0 0 24 24" gives a 24 by 24 viewport.
    for (char* end = nullptr; n < 4; p = end)
    {
      p += std::strspn(p, " \t\r\n,");
      values[n] = std::strtod(p, &end);
      if (end == p)
        break;
      ++n;
    }
    // Fewer than four numbers, or a non-positive size, keeps the default.
    if (n == 4 && values[2] > 0 && values[3] > 0)
      std::copy(values, values + 4, size);
    xmlFree(viewBox);
  }
  document.mLengths.set_viewport_size(size[2], size[3]);
  document.mViewportWidth = size[2];
  document.mViewportHeight = size[3];
}

// Without a size and a viewBox the image is as large as what it draws.
void SizeFromContent(SVGImage& image)
{
  float right = 0.f, bottom = 0.f;
  for (const SVGImage::Shape& shape : image.mShapes)
    for (const SVGImage::Path& path : shape.mPaths)
      for (const Point& p : path.mPoints)
      {
        // The size runs from the origin to the largest coordinates. Content at negative
        // coordinates does not enlarge it.
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
      }
  image.mWidth = right;
  image.mHeight = bottom;
}

// Numbers beyond single precision become infinities, which drawing cannot place or scale.
bool IsDrawable(const SVGImage& image)
{
  // Written as negated comparisons, so that a NaN size also fails.
  if (!(image.mWidth > 0.f) || !(image.mHeight > 0.f) || !std::isfinite(image.mWidth) ||
      !std::isfinite(image.mHeight))
    return false;
  for (const SVGImage::Shape& shape : image.mShapes)
    for (const SVGImage::Path& path : shape.mPaths)
      for (const Point& p : path.mPoints)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
          return false;
  return true;
}

std::unique_ptr<SVGImage> Parse(xmlDoc* doc, const char* units, double dpi)
{
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "svg") != 0 ||
      HasEntityReferences(root))
    return nullptr;

  Document document(doc, units, dpi);
  SetReferenceViewport(document, root);
  // A viewBox, width or height on the root means the traversal sets the size. Otherwise it is
  // taken from the content.
  const bool sized = xmlHasProp(root, BAD_CAST "viewBox") || xmlHasProp(root, BAD_CAST "width") ||
                     xmlHasProp(root, BAD_CAST "height");
  // The root transform converts pixels into the requested units, so every point and stroke width
  // comes out in those units.
  SvgContext context(document, IMatrix().Scale(document.mUnitScale, document.mUnitScale));
  if (!DocumentTraversal::load_document(root, context))
    return nullptr;
  if (!sized)
    SizeFromContent(document.mImage);
  if (!IsDrawable(document.mImage))
    return nullptr;
  return std::make_unique<SVGImage>(std::move(document.mImage));
}

} // namespace

std::unique_ptr<SVGImage> ParseSVG(const char* text, size_t length, const char* units, float dotsPerInch)
{
  // The length must fit the int that xmlReadMemory takes. A non-positive or NaN resolution is
  // rejected, because PixelsPerUnit divides by it.
  if (!text || length == 0 || length > static_cast<size_t>(INT32_MAX) || !(dotsPerInch > 0.f))
    return nullptr;
  // Any exception from the XML or SVG libraries becomes a null result.
  try
  {
    // No network, no external DTD, no entity substitution, nothing printed.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocumentDeleter> doc(
        xmlReadMemory(text, static_cast<int>(length), nullptr, nullptr, options));
    if (!doc)
      return nullptr;
    // The document is freed when this function returns. Parse copies what it needs into the
    // returned image.
    return Parse(doc.get(), units, dotsPerInch);
  }
  catch (...)
  {
    return nullptr;
  }
}

} // namespace iplug::igraphics
