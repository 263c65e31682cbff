#pragma once

#include <QByteArray>

// The signing half, for the packaging tool and the tests that make their own key pair.
// Keys travel as PEM text; every failure throws ZaveloError.
namespace SealSigner {

QByteArray generatePrivatePem();
QByteArray publicPemOf(const QByteArray &privatePem);
QByteArray sign(const QByteArray &privatePem, const QByteArray &data);

} // namespace SealSigner
