// Placeholder until the desktop host classes land.
namespace fizzlark_desktop {
int placeholder = 0;
}
