#pragma once
// Registers every monetisation type content can name: the ads manager, the ads screen, the
// analytics event buffer and the ad requests of the game flow.
namespace engine {
class TypeRegistry;
}

void RegisterMonetisationTypes(engine::TypeRegistry& r);
