// The texel times the light the vertex shader worked out.

Texture2D psTexture : register(t0);
SamplerState psSampler : register(s0);

struct PixelInput
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
    float4 colour : COLOR0;
};

float4 main(PixelInput input) : SV_TARGET
{
    return psTexture.Sample(psSampler, input.texcoord) * input.colour;
}
