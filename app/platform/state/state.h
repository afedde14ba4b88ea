// The reactive state container: providers of every kind, families, the container and Ref.
//
//   Provider<T>              one value (usually a service), cached           provider.h
//   NotifierProvider<N>      the state of a Notifier<S>; p.notifier()         notifier_provider.h
//   StateProvider<T>         a settable state                                 state_provider.h
//   FutureProvider<T>        AsyncValue<T> from a coroutine; p.future()      future_provider.h
//   StreamProvider<T>        AsyncValue<T> of a stream's latest event         stream_provider.h
//   XxxFamily<T, Arg>        one provider per argument, compared by value     family.h
//   ProviderContainer        read / listen / invalidate / refresh; overrides  provider_container.h
//   Ref                      what bodies get: watch / read / listen / onDispose / invalidate   ref.h
#pragma once

#include "app/platform/state/async_value.h"
#include "app/platform/state/family.h"
#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/platform/state/provider_container.h"
#include "app/platform/state/provider_error.h"
#include "app/platform/state/ref.h"
#include "app/platform/state/retry_policy.h"
#include "app/platform/state/state_provider.h"
#include "app/platform/state/stream_provider.h"
