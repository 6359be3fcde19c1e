#include "driver_player.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace kwtest {

using nlohmann::json;

namespace {
constexpr double kPollStep = 0.25;
// A card turns its face up halfway through a turn of 0.5 s.
constexpr double kFaceShown = 0.35;
// From the second card's face to the end of its attempt: the compare, then a found pair's pause
// or a wrong pair's shake and turn back.
constexpr double kAttemptRest = 1.3;
constexpr double kPieceFlight = 0.3;

// The number before ".png" at the end of a picture's name: a piece's, a shadow's or an object's.
int trailingNumber(const std::string& path) {
  const std::size_t dot = path.rfind(".png");
  if (dot == std::string::npos) return -1;
  std::size_t start = dot;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(path[start - 1]))) --start;
  return start == dot ? -1 : std::stoi(path.substr(start, dot - start));
}

// The category of an object picture "categories/category_C/category_C_N.png", or -1.
int categoryOfPicture(const std::string& path) {
  const std::string prefix = "categories/category_";
  if (!path.starts_with(prefix)) return -1;
  const std::size_t slash = path.find('/', prefix.size());
  if (slash == std::string::npos) return -1;
  return std::stoi(path.substr(prefix.size(), slash - prefix.size()));
}

bool nearlyEqual(double a, double b) { return std::abs(a - b) <= 0.01 * std::max(std::abs(a), std::abs(b)); }

bool sameCentre(const ScreenTree::Box& a, const ScreenTree::Box& b) {
  return std::abs(a.midX() - b.midX()) < 1.0 && std::abs(a.midY() - b.midY()) < 1.0;
}

// The node whose texture begins with `prefix` and that sits where `place` is, or -1.
int nodeAt(const ScreenTree& screen, const std::string& prefix, const ScreenTree::Box& place) {
  for (int n : screen.withTexturePrefix(prefix))
    if (sameCentre(screen[n].box, place)) return n;
  return -1;
}
}  // namespace

DriverPlayer::DriverPlayer(DriverProcess& driver, CategoryNames names) : driver_(driver), names_(std::move(names)) {}

json DriverPlayer::send(const json& command) {
  json reply = driver_.send(command);
  if (!reply.value("ok", false)) errors_.push_back(command.dump() + " -> " + reply.dump());
  return reply;
}

void DriverPlayer::advance(double seconds) { send({{"cmd", "advance"}, {"seconds", seconds}}); }

ScreenTree DriverPlayer::tree() { return ScreenTree(send({{"cmd", "tree"}})["tree"]); }

void DriverPlayer::tap(const ScreenTree::Box& box) { send({{"cmd", "tap"}, {"x", box.midX()}, {"y", box.midY()}}); }

void DriverPlayer::touch(const char* phase, double x, double y) {
  send({{"cmd", "touch"}, {"phase", phase}, {"x", x}, {"y", y}});
}

void DriverPlayer::dragPiece(const ScreenTree::Box& from, const ScreenTree::Box& to) {
  const double x0 = from.midX(), y0 = from.midY(), x1 = to.midX(), y1 = to.midY();
  touch("began", x0, y0);
  for (double f : {0.33, 0.67, 1.0}) touch("moved", x0 + f * (x1 - x0), y0 + f * (y1 - y0));
  touch("ended", x1, y1);
  advance(kPieceFlight);
}

std::vector<json> DriverPlayer::takeEvents() {
  json reply = send({{"cmd", "events"}});
  for (json& e : reply["events"]) eventLog_.push_back(std::move(e));
  std::vector<json> fresh(eventLog_.begin() + static_cast<std::ptrdiff_t>(handedOut_), eventLog_.end());
  handedOut_ = eventLog_.size();
  return fresh;
}

std::string DriverPlayer::waitForScreenView(double seconds) {
  for (double waited = 0;; waited += kPollStep) {
    std::string view;
    for (const json& e : takeEvents())
      if (e.value("kind", "") == "analytics" && e.value("what", "") == "screen") view = e.value("name", "");
    if (!view.empty() || waited >= seconds) return view;
    advance(kPollStep);
  }
}

DriverPlayer::Game DriverPlayer::recognise(const ScreenTree& screen) {
  const std::string title = screen.headerText();
  if (title == "PUT  THE  PIECES  TOGETHER") return Game::Jigsaw;
  if (title == "FIND  THE  MATCHING  PAIRS") return Game::MatchThePairs;
  if (title.starts_with("FIND  THE  SMALLEST  ") || title.starts_with("FIND  THE  BIGGEST  ")) return Game::BigSmall;
  if (title.starts_with("WHICH  ") && title.ends_with("  IS  DIFFERENT?")) return Game::OddOneOut;
  if (title.starts_with("WHAT  ") && title.ends_with("?")) return Game::Question;
  return Game::None;
}

std::string DriverPlayer::nameOf(Game game) {
  switch (game) {
    case Game::BigSmall: return "big or small";
    case Game::OddOneOut: return "odd one out";
    case Game::MatchThePairs: return "match the pairs";
    case Game::Jigsaw: return "jigsaw";
    case Game::Question: return "question";
    case Game::None: break;
  }
  return "no game";
}

std::string DriverPlayer::solve(Game game, const ScreenTree& screen) {
  subjects_.clear();
  switch (game) {
    case Game::BigSmall:
    case Game::OddOneOut: return solveCards(game, screen);
    case Game::MatchThePairs: return solvePairs(screen);
    case Game::Jigsaw: return solveJigsaw(screen);
    case Game::Question: return solveQuestion(screen);
    case Game::None: break;
  }
  return "no game on screen (header \"" + screen.headerText() + "\")";
}

std::string DriverPlayer::solveCards(Game game, const ScreenTree& screen) {
  struct Card {
    int node, picture;
  };
  std::vector<Card> cards;
  for (int card : screen.withTexturePrefix("common/bn_card_1.png"))
    if (const int picture = screen.descendantWithTexture(card, "categories/"); picture >= 0)
      cards.push_back({card, picture});
  if (cards.size() != 4) return "expected four cards with pictures, saw " + std::to_string(cards.size());

  const Card* answer = nullptr;
  if (game == Game::BigSmall) {
    // The odd size is the one the title asks for; only one card may have it.
    const bool smallest = screen.headerText().find("SMALLEST") != std::string::npos;
    auto area = [&](const Card& c) { return screen[c.picture].box.area(); };
    const auto [lowest, highest] = std::minmax_element(cards.begin(), cards.end(),
                                                       [&](const Card& a, const Card& b) { return area(a) < area(b); });
    const Card& pick = smallest ? *lowest : *highest;
    const auto same =
        std::count_if(cards.begin(), cards.end(), [&](const Card& c) { return nearlyEqual(area(c), area(pick)); });
    if (same != 1) return "no single card has the " + std::string(smallest ? "smallest" : "biggest") + " picture";
    answer = &pick;
  } else {
    std::map<std::string, int> seen;
    for (const Card& c : cards) ++seen[screen[c.picture].texture];
    if (seen.size() != 2) return "the cards do not show one picture three times and another once";
    for (const Card& c : cards)
      if (seen[screen[c.picture].texture] == 1) answer = &c;
    if (!answer) return "no card shows a picture of its own";
  }
  subjects_ = {screen[answer->picture].texture};

  const Card& wrong = answer == &cards.front() ? cards.back() : cards.front();
  const ScreenTree::Box wrongPlace = screen[wrong.node].box;
  tap(wrongPlace);
  ++wrongMoves_;
  advance(0.3);  // the wrong card shakes and comes back to its place
  const ScreenTree look = tree();
  const int marked = nodeAt(look, "common/bn_card_", wrongPlace);
  if (marked < 0 || look[marked].texture != "common/bn_card_3.png")
    return "a wrong card is not marked wrong (" + (marked < 0 ? "it is gone" : look[marked].texture) + ")";

  tap(screen[answer->node].box);
  ++rightMoves_;
  return "";
}

std::string DriverPlayer::solveQuestion(ScreenTree screen) {
  // The options fade in one after the other and take taps only once all three are there. A look
  // at the screen costs more than a second of play, so look seldom.
  constexpr double kOptionsWithin = 12.0, kLookEvery = 1.0;
  std::vector<int> options;
  for (double waited = 0;; waited += kLookEvery) {
    options.clear();
    for (int o : screen.withTexturePrefix("common/bn_categories_1.png"))
      if (screen[o].touchEnabled) options.push_back(o);
    if (options.size() == 3) break;
    if (waited >= kOptionsWithin) return "the three options never became touchable";
    advance(kLookEvery);
    screen = tree();
  }
  const auto pictures = screen.withTexturePrefix("categories/");
  if (pictures.size() != 1) return "expected one question picture, saw " + std::to_string(pictures.size());
  const std::string& picture = screen[pictures.front()].texture;
  const int category = categoryOfPicture(picture);
  const int object = trailingNumber(picture);
  const auto list = names_.find(category);
  if (list == names_.end() || object < 1 || object > static_cast<int>(list->second.size()))
    return "the content names nothing for " + picture;
  const std::string& name = list->second[static_cast<std::size_t>(object - 1)];

  int answer = -1;
  for (int o : options) {
    const int label = screen.descendantOfType(o, "Label");
    if (label >= 0 && screen[label].text == name) {
      if (answer >= 0) return "two options read " + name;
      answer = o;
    }
  }
  if (answer < 0) return "no option reads " + name + " for " + picture;
  subjects_ = {picture};

  const int wrong = options.front() == answer ? options.back() : options.front();
  tap(screen[wrong].box);
  ++wrongMoves_;
  advance(0.6);  // a wrong option fades out
  const ScreenTree look = tree();
  const int faded = nodeAt(look, "common/bn_categories_1.png", screen[wrong].box);
  if (faded < 0 || look[faded].opacity != 0) return "a wrong option did not fade out";
  if (nodeAt(look, "common/bn_categories_1.png", screen[answer].box) < 0)
    return "the right option left with the wrong one";

  tap(screen[answer].box);
  ++rightMoves_;
  return "";
}

std::string DriverPlayer::solvePairs(const ScreenTree& screen) {
  // The six cards by their backs, in drawing order, which turning them does not change.
  auto cardsOf = [](const ScreenTree& s) {
    std::vector<int> cards;
    for (int n : s.withTexturePrefix("common/bn_card"))
      if (s[n].texture.ends_with("_0.png")) cards.push_back(n);
    return cards;
  };
  const std::vector<int> first = cardsOf(screen);
  if (first.size() != 6) return "expected six cards face down, saw " + std::to_string(first.size());
  std::vector<ScreenTree::Box> places;
  for (int c : first) places.push_back(screen[c].box);

  std::map<int, std::string> faces;  // what each card showed when it was up
  std::set<int> found;
  // Turns card k and reads its picture while it is up.
  auto turn = [&](int k) -> std::string {
    tap(places[static_cast<std::size_t>(k)]);
    advance(kFaceShown);
    const ScreenTree now = tree();
    const std::vector<int> cards = cardsOf(now);
    if (cards.size() != 6) return "";
    const int picture = now.descendantWithTexture(cards[static_cast<std::size_t>(k)], "categories/");
    return picture < 0 ? "" : now[picture].texture;
  };
  auto partnerOf = [&](int k) {
    for (const auto& [other, face] : faces)
      if (other != k && !found.contains(other) && face == faces[k]) return other;
    return -1;
  };

  for (int attempt = 0; found.size() < 6; ++attempt) {
    if (attempt > 12) return "the pairs were not all found in 12 attempts";
    int a = -1;
    for (const auto& [k, face] : faces)
      if (!found.contains(k) && partnerOf(k) >= 0) a = k;
    if (a < 0)
      for (int k = 0; k < 6 && a < 0; ++k)
        if (!found.contains(k) && !faces.contains(k)) a = k;
    if (a < 0) return "no card left to turn";
    faces[a] = turn(a);
    if (faces[a].empty()) return "card " + std::to_string(a + 1) + " showed no picture when turned";
    if (std::find(subjects_.begin(), subjects_.end(), faces[a]) == subjects_.end()) subjects_.push_back(faces[a]);

    int b = partnerOf(a);
    if (b < 0)
      for (int k = 0; k < 6 && b < 0; ++k)
        if (k != a && !found.contains(k) && !faces.contains(k)) b = k;
    if (b < 0) return "no second card to turn";
    const std::string face = turn(b);
    if (face.empty()) return "card " + std::to_string(b + 1) + " showed no picture when turned";
    faces[b] = face;
    if (std::find(subjects_.begin(), subjects_.end(), face) == subjects_.end()) subjects_.push_back(face);
    if (faces[a] == faces[b]) {
      found.insert(a);
      found.insert(b);
      ++rightMoves_;
    } else {
      ++wrongMoves_;
    }
    advance(kAttemptRest);
  }
  return "";
}

std::string DriverPlayer::solveJigsaw(const ScreenTree& screen) {
  std::map<int, ScreenTree::Box> pieces, shadows;
  for (int p : screen.withTexturePrefix("jigsaw/category_")) {
    const std::string& piece = screen[p].texture;
    pieces[trailingNumber(piece)] = screen[p].box;
    // "jigsaw/category_C/C_N_K.png" is piece K of object N's picture.
    const std::size_t name = piece.rfind('/') + 1, first = piece.find('_', name), second = piece.find('_', first + 1);
    if (first == std::string::npos || second == std::string::npos) return "a piece named unlike a piece: " + piece;
    const std::string c = piece.substr(name, first - name), n = piece.substr(first + 1, second - first - 1);
    const std::string whole = "categories/category_" + c + "/category_" + c + "_" + n + ".png";
    if (subjects_.empty()) subjects_.push_back(whole);
    if (subjects_.front() != whole) return "the pieces come from two pictures";
  }
  for (int s : screen.withTexturePrefix("jigsaw/0_shadows/"))
    shadows[trailingNumber(screen[s].texture)] = screen[s].box;
  if (pieces.size() != 4 || shadows.size() != 4) return "expected four pieces and four outlines";
  for (const auto& [k, piece] : pieces)
    if (!shadows.contains(k)) return "piece " + std::to_string(k) + " has no outline";

  // The first piece is dropped on the outline farthest from its own first; it must go back home.
  const auto& [first, home] = *pieces.begin();
  auto distance = [&](const ScreenTree::Box& a, const ScreenTree::Box& b) {
    return std::hypot(a.midX() - b.midX(), a.midY() - b.midY());
  };
  const ScreenTree::Box* elsewhere = nullptr;
  for (const auto& [k, shadow] : shadows)
    if (k != first && (!elsewhere || distance(shadow, shadows[first]) > distance(*elsewhere, shadows[first])))
      elsewhere = &shadow;
  dragPiece(home, *elsewhere);
  ++wrongMoves_;
  const ScreenTree look = tree();
  if (nodeAt(look, "jigsaw/category_", home) < 0) return "a piece dropped on another's outline did not go home";

  for (const auto& [k, piece] : pieces) {
    dragPiece(piece, shadows[k]);
    ++rightMoves_;
  }
  return "";
}

}  // namespace kwtest
