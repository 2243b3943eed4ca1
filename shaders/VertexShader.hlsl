// Places each vertex and lights it with a lamp carried at the eye: brightness
// falls linearly to black at 13 units, times a facing factor of at least 0.75.

cbuffer VS_CONSTANT_BUFFER_CONST : register(b0)
{
    float4 colLight;
    float4 dirLight;  // unused: the light is at the eye
};

cbuffer VS_CONSTANT_BUFFER_VAR : register(b1)
{
    float4x4 matWorldView;
    float4x4 matView;  // unused
    float4x4 matWorldViewProj;
    float4 colMaterial;
};

struct VertexInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 texcoord : TEXCOORD0;
};

struct VertexOutput
{
    float4 position : SV_POSITION;
    float2 texcoord : TEXCOORD0;
    float4 colour : COLOR0;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    float4 p = float4(input.position, 1.0f);
    output.position = mul(p, matWorldViewProj);
    output.texcoord = input.texcoord;

    // View-space position: the eye is at the origin.
    float3 e = mul(p, matWorldView).xyz;
    // Distance, and the direction from the eye by the reciprocal square root.
    float d = length(e);
    float3 v = normalize(e);
    // 0.07692308 is the float nearest to 1/13.
    float a = 1.0f - min(d * 0.07692308f, 1.0f);

    float3 n = normalize(mul(input.normal, (float3x3)matWorldView));
    float f = max(-dot(v, n), 0.75f);

    output.colour = ((colLight * colMaterial) * a) * f;
    return output;
}
