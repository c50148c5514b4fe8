// Placeholder until the game classes land.
namespace fizzlark_game {
int placeholder = 0;
}
