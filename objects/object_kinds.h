#pragma once
// The object kinds of this library, registered with the object factory.

// Registers the maker of every kind under objects/ with the factory
// (RegisterObjectKind). The program calls it once at start, the tests before
// they make objects; calling it again changes nothing.
void RegisterObjectKinds();
